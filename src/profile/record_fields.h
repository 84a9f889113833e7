#pragma once
// Field-by-field JSON helpers shared by the profile records.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace record_fields {

template <class T>
concept Number = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// An absent optional text is written as null, so a dotted path to it still resolves.
inline void Put(nlohmann::json& j, const char* name, const std::optional<std::string>& value) {
  j[name] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
template <class T>
void Put(nlohmann::json& j, const char* name, const T& value) {
  j[name] = value;
}

// A missing key leaves the field as it is; a key of the wrong type throws (the record is unreadable).
inline void Take(const nlohmann::json& j, const char* name, std::optional<std::string>& field) {
  auto it = j.find(name);
  if (it == j.end()) return;
  if (it->is_null())
    field.reset();
  else
    field = it->get<std::string>();
}
template <class T>
requires(!Number<T>) void Take(const nlohmann::json& j, const char* name, T& field) {
  auto it = j.find(name);
  if (it != j.end()) it->get_to(field);
}

// A stored number outside [lo, hi] (the field type's range unless given) is clamped into it, and a
// NaN leaves the field as it is: never a silent wrap. The store sees the value changed, logs the
// field and keeps the original bytes aside.
template <Number T>
void Take(const nlohmann::json& j, const char* name, T& field, T lo = std::numeric_limits<T>::lowest(),
          T hi = std::numeric_limits<T>::max()) {
  auto it = j.find(name);
  if (it == j.end()) return;
  if (it->is_number_integer()) {
    // Both bounds and the value fit a long double exactly for every type our records use.
    long double v = it->is_number_unsigned() ? static_cast<long double>(it->get<std::uint64_t>())
                                             : static_cast<long double>(it->get<std::int64_t>());
    field = v < lo ? lo : v > hi ? hi : static_cast<T>(v);
  } else if (it->is_number_float()) {
    double v = it->get<double>();
    if (std::isnan(v)) return;
    field = v < static_cast<double>(lo) ? lo : v > static_cast<double>(hi) ? hi : static_cast<T>(v);
  } else {
    it->get_to(field);  // a boolean reads as 0 or 1; anything else throws
  }
}

}  // namespace record_fields
