#pragma once
// The nine-slice borders of the sprites that stretch: assets/sprites/slices.json maps a sprite name
// to its border in pixels. What cannot be a border (not a number, negative, beyond kLargestBorder)
// is left out with a warning; a file that is not an object gives no slices.
#include <map>
#include <string>

constexpr float kLargestBorder = 1024;

std::map<std::string, float> ParseSpriteSlices(const std::string& text, const std::string& source);
