#pragma once
// The five printed box codes. A box code names a challenge category; resolving it draws a
// random challenge id of that category.
#include <array>
#include <string>

struct BoxCode {
  const char* code;
  const char* prefix;  // eight characters
  int lo;              // inclusive
  int hiExclusive;
};

const std::array<BoxCode, 5>& BoxCodeTable();
// The table row of a code (exact, case-sensitive), or null.
const BoxCode* FindBoxCode(const std::string& code);
// Prefix and a number drawn with Random::Range, zero-padded to two digits; "" for any other code.
std::string DrawChallengeId(const std::string& boxCode);
// At least two digits, zero-padded (format "00").
std::string FormatTwoDigits(int number);
