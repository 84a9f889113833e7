#pragma once
// Small value types shared by the runtime, the toolkit and the scene files.
#include <cmath>

#include <nlohmann/json.hpp>

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// x, y, width, height; texture rectangles are in texture units, UI boxes in pixels.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Scene files write these as arrays ([x, y], [x, y, z], [r, g, b, a], [x, y, w, h]) or, for
// colours, as "#rrggbb" / "#rrggbbaa".
void to_json(nlohmann::json& j, const Vec2& v);
void from_json(const nlohmann::json& j, Vec2& v);
void to_json(nlohmann::json& j, const Vec3& v);
void from_json(const nlohmann::json& j, Vec3& v);
void to_json(nlohmann::json& j, const Color& c);
void from_json(const nlohmann::json& j, Color& c);
void to_json(nlohmann::json& j, const Rect& r);
void from_json(const nlohmann::json& j, Rect& r);

struct Transform {
  Vec3 position;  // local, relative to the parent (UI: pixels from the parent's centre, y down)
  Vec3 rotation;  // local Euler angles in degrees
  Vec3 scale{1, 1, 1};
};
