#pragma once
// An argument handed to an operation by a hook binding or the scripted driver: nothing, a typed
// value raised by a hook, or a constant from a scene file or a script line (JSON).
#include <any>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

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
            // Script lines give numbers as text.
            if (j->is_string()) return static_cast<D>(std::stod(j->get<std::string>()));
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
