#pragma once
// An argument handed to an operation by a hook binding or the scripted driver: nothing, a typed
// value raised by a hook, or a constant from a scene file or a script line (JSON).
#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

// A number as D when D holds it: whole numbers of any size, reals, never a NaN or an infinity. Throws
// std::out_of_range for a value D cannot hold and std::invalid_argument for what is not a number, so
// no outside number reaches an undefined conversion.
template <class D>
requires std::is_arithmetic_v<D> D NarrowNumber(long double v) {
  if (!(v >= static_cast<long double>(std::numeric_limits<D>::lowest()) &&
        v <= static_cast<long double>(std::numeric_limits<D>::max())))
    throw std::out_of_range("number out of range");
  return static_cast<D>(v);
}
template <class D>
requires std::is_arithmetic_v<D> D JsonNumber(const nlohmann::json& j) {
  if (j.is_number_unsigned()) return NarrowNumber<D>(static_cast<long double>(j.get<std::uint64_t>()));
  if (j.is_number_integer()) return NarrowNumber<D>(static_cast<long double>(j.get<std::int64_t>()));
  if (j.is_number_float()) return NarrowNumber<D>(static_cast<long double>(j.get<double>()));
  throw std::invalid_argument("expected a number");
}

template <class T>
concept JsonConvertible = requires(nlohmann::json j, T t) {
  j = t;
  j.get<T>();
};

class Value {
 public:
  Value() = default;
  static Value Json(nlohmann::json j) {
    Value v;
    v.json_ = std::move(j);
    return v;
  }
  template <class T>
  static Value Of(T value) {
    Value v;
    if constexpr (JsonConvertible<T>) {
      v.toJson_ = [value] { return nlohmann::json(value); };
    }
    v.typed_ = std::move(value);
    return v;
  }

  bool Empty() const { return !typed_.has_value() && !json_.has_value(); }

  // The value as T: exactly the raised type, or converted through JSON; throws std::invalid_argument.
  template <class T>
  T As() const {
    using D = std::remove_cvref_t<T>;
    if (typed_.has_value()) {
      if (auto* p = std::any_cast<D>(&typed_)) return *p;
    }
    if constexpr (JsonConvertible<D>) {
      std::optional<nlohmann::json> j = json_;
      if (!j && toJson_) j = toJson_();
      if (j) {
        try {
          if constexpr (std::is_arithmetic_v<D> && !std::is_same_v<D, bool>) {
            // Script lines give numbers as text. A number D cannot hold is refused, never wrapped.
            if (j->is_string()) return NarrowNumber<D>(std::stold(j->get<std::string>()));
            if (j->is_number()) return JsonNumber<D>(*j);
          }
          if constexpr (std::is_same_v<D, bool>) {
            if (j->is_string()) return j->get<std::string>() == "true";
          }
          if constexpr (std::is_same_v<D, std::string>) {
            if (j->is_number() || j->is_boolean()) return j->dump();
          }
          return j->get<D>();
        } catch (const std::exception& e) {
          throw std::invalid_argument(std::string("cannot convert argument: ") + e.what());
        }
      }
    }
    throw std::invalid_argument("argument of the wrong type");
  }

  const std::any& Typed() const { return typed_; }

  const std::optional<nlohmann::json>& JsonValue() const { return json_; }

 private:
  std::any typed_;
  std::optional<nlohmann::json> json_;
  std::function<nlohmann::json()> toJson_;
};
