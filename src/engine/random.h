#pragma once
// The uniform integer draw; tests seed it for repeatable runs.
#include <cstdint>

class Random {
 public:
  // Uniform in [lo, hiExclusive); returns lo when the range is empty.
  static int Range(int lo, int hiExclusive);
  // Uniform real in [lo, hi).
  static float RangeFloat(float lo, float hi);
  static void Seed(uint32_t seed);
};
