/*
 * Draws uniform numbers from one shared generator, seeded from the random device on first use.
 */
#include "engine/random.h"

#include <random>

namespace {
std::mt19937& Engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}
}  // namespace

int Random::Range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  // This distribution includes both ends, hence the minus one.
  return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(Engine());
}

float Random::RangeFloat(float lo, float hi) {
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(Engine());
}

void Random::Seed(uint32_t seed) { Engine().seed(seed); }
