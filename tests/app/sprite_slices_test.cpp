/*
 * Checks that parsing slice borders keeps the usable entries and drops the rest with warnings.
 */
#include "app/sprite_slices.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

TEST(SpriteSlices, BordersOutsideZeroToTheLargestAreLeftOutWithAWarning) {
  LogCapture log;
  // Three of the five entries go, one warning each: too large, negative, and a number given as
  // text.
  auto slices = ParseSpriteSlices(R"({"button": 32, "panel": 24.5, "huge": 1e300, "negative": -3, "text": "8"})", "t");
  EXPECT_EQ(slices, (std::map<std::string, float>{{"button", 32}, {"panel", 24.5f}}));
  EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 3u);
  log.Clear();
  for (const char* bad : {"", "[1, 2]", "{\"button\": "}) {
    EXPECT_TRUE(ParseSpriteSlices(bad, "t").empty()) << bad;
  }
  EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 3u);
}

}  // namespace
