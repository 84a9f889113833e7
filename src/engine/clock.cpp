/*
 * Measures real time on the steady clock, which never runs backwards.
 */
#include "engine/clock.h"

double SystemClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}
