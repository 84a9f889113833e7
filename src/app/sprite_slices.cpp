/*
 * Reads the slice borders out of JSON text, checking entries one by one so that a bad border costs
 * only its own sprite.
 */
#include "app/sprite_slices.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"

std::map<std::string, float> ParseSpriteSlices(const std::string& text, const std::string& source) {
  std::map<std::string, float> slices;
  // With exceptions off, broken JSON gives a discarded value, which fails the object test too.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    Log::Warning("Sprite slices unreadable: " + source);
    return slices;
  }
  for (auto& [name, value] : j.items()) {
    // -1 marks a non-number and fails the range test.
    double border = value.is_number() ? value.get<double>() : -1;
    if (border >= 0 && border <= kLargestBorder)
      slices[name] = static_cast<float>(border);
    else
      Log::Warning("Sprite slices: " + source + ": the border of " + Log::Escape(name) + " is not 0 to 1024 pixels");
  }
  return slices;
}
