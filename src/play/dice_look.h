#pragma once
// How the die is drawn: the colours of its faces, their border, the single pip of face 1 and the
// other pips, and optionally a sprite laid over every face (tinted by the face colour).
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math.h"

struct DiceLook {
  Color faceColor{0.97f, 0.96f, 0.92f, 1};
  Color borderColor{0.55f, 0.52f, 0.48f, 1};
  Color pipColor{0.78f, 0.08f, 0.12f, 1};  // one pip, as on real dice
  Color pipsColor{0.1f, 0.1f, 0.12f, 1};
  std::string texture;  // sprite name; empty: plain faces

  bool operator==(const DiceLook&) const = default;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DiceLook, faceColor, borderColor, pipColor, pipsColor, texture)
