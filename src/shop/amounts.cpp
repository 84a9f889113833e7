/*
 * Turns real amounts into whole ones and into plain text.
 */
#include "shop/amounts.h"

#include <charconv>
#include <climits>
#include <cmath>

int WholeAmount(float value) {
  if (std::isnan(value)) return 0;
  double cut = std::trunc(static_cast<double>(value));
  // Limits are tested in double, which holds both exactly, since casting an out-of-range value is
  // undefined: 3e9 gives INT_MAX.
  if (cut >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (cut <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(cut);
}

std::string ShortestReal(float value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}
