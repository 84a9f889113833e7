/*
 * Resolves a box code by searching a small fixed table row by row, then draws a number in the
 * row's range to complete the id.
 */
#include "catalogue/box_codes.h"

#include "engine/random.h"

const std::array<BoxCode, 5>& BoxCodeTable() {
  // Static, so the row pointers from FindBoxCode stay valid.
  static const std::array<BoxCode, 5> table = {{
      {"QV24451MR3", "QVSITU00", 1, 50},
      {"QV28832MR3", "QVSILA00", 1, 37},
      {"QV53189MR3", "QVCATE00", 1, 52},
      {"QV87784MR3", "QVSUNA00", 1, 37},
      {"0123456789", "QVSUNA00", 1, 37},  // test code, same box as QV87784MR3
  }};
  return table;
}

const BoxCode* FindBoxCode(const std::string& code) {
  for (auto& row : BoxCodeTable())
    if (code == row.code) return &row;
  return nullptr;
}

std::string FormatTwoDigits(int number) {
  // The sign is set aside so that only digits are padded: -5 gives "-05".
  std::string digits = std::to_string(number < 0 ? -number : number);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return number < 0 ? "-" + digits : digits;
}

std::string DrawChallengeId(const std::string& boxCode) {
  const BoxCode* row = FindBoxCode(boxCode);
  if (!row) return "";
  return row->prefix + FormatTwoDigits(Random::Range(row->lo, row->hiExclusive));
}
