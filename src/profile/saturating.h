#pragma once
// Balances, experience and ranks are ints that players and the shop change by amounts: a change
// that would leave int's range stops at its limit instead of wrapping.
#include <limits>

inline int SaturatingAdd(int value, int amount) {
  int sum;
  if (!__builtin_add_overflow(value, amount, &sum)) return sum;
  return amount > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
