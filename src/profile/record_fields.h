#pragma once
// Field-by-field JSON helpers shared by the profile records.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace record_fields {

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
void Take(const nlohmann::json& j, const char* name, T& field) {
  auto it = j.find(name);
  if (it != j.end()) it->get_to(field);
}

}  // namespace record_fields
