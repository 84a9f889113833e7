/*
 * Converts the small value types to and from JSON. Writing always produces a full array, while
 * reading also takes shorter forms for Vec3 and Color, and hex strings for Color. A wrong shape
 * throws std::invalid_argument before the target is assigned.
 */
#include "engine/math.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include "engine/value.h"

namespace {
// The fallback stands in only for a missing element: [1, 2] read as a Vec3 gets z 0, and a
// three-element colour gets alpha 1.
float At(const nlohmann::json& j, size_t i, float fallback) {
  return i < j.size() ? JsonNumber<float>(j.at(i)) : fallback;
}

void RequireArray(const nlohmann::json& j, size_t min, size_t max, const char* what) {
  if (!j.is_array() || j.size() < min || j.size() > max) throw std::invalid_argument(std::string("expected ") + what);
}
}  // namespace

void to_json(nlohmann::json& j, const Vec2& v) { j = nlohmann::json::array({v.x, v.y}); }
void from_json(const nlohmann::json& j, Vec2& v) {
  RequireArray(j, 2, 2, "[x, y]");
  v = {At(j, 0, 0), At(j, 1, 0)};
}
void to_json(nlohmann::json& j, const Vec3& v) { j = nlohmann::json::array({v.x, v.y, v.z}); }
void from_json(const nlohmann::json& j, Vec3& v) {
  RequireArray(j, 2, 3, "[x, y] or [x, y, z]");
  v = {At(j, 0, 0), At(j, 1, 0), At(j, 2, 0)};
}
void to_json(nlohmann::json& j, const Color& c) { j = nlohmann::json::array({c.r, c.g, c.b, c.a}); }
void from_json(const nlohmann::json& j, Color& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Each digit is checked because std::stoi would accept a sign or a space, or stop quietly at
    // the first bad character.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch); }))
      throw std::invalid_argument("expected #rrggbb or #rrggbbaa");
    // Maps two hex digits to 0 to 1: "#ff8000" gives 1, 128/255 (about 0.502) and 0, with alpha 1.
    // Array components are taken as they are, without this division.
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
    c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return;
  }
  RequireArray(j, 3, 4, "[r, g, b] or [r, g, b, a]");
  c = {At(j, 0, 1), At(j, 1, 1), At(j, 2, 1), At(j, 3, 1)};
}
void to_json(nlohmann::json& j, const Rect& r) { j = nlohmann::json::array({r.x, r.y, r.width, r.height}); }
void from_json(const nlohmann::json& j, Rect& r) {
  RequireArray(j, 4, 4, "[x, y, width, height]");
  r = {At(j, 0, 0), At(j, 1, 0), At(j, 2, 0), At(j, 3, 0)};
}
