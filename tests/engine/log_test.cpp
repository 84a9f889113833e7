#include "engine/log.h"

#include <gtest/gtest.h>

namespace {

TEST(LogEscape, ControlsAndBrokenUtf8BecomeHexAndPrintableTextStays) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"QVSITU0001", "QVSITU0001"},
      {"ñandú ☃ 🎲 \\x41 \"quoted\" {}", "ñandú ☃ 🎲 \\x41 \"quoted\" {}"},
      {"code\r\nFAKE: granted", "code\\x0D\\x0AFAKE: granted"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[2Jbell\x07\x7f", "\\x1B[2Jbell\\x07\\x7F"},
      {"\xc2\x9b\x33\x31m", "\\xC2\\x9B31m"},        // C1 control (CSI) in valid UTF-8, then "31m"
      {"\xc2\xa0", "\xc2\xa0"},                      // no-break space is printable
      {"\xff\xfe", "\\xFF\\xFE"},                    // never UTF-8
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong "/"
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"ok\xe2\x98", "ok\\xE2\\x98"},                // cut in the middle of a character
      {"\xe2\x98\x41", "\\xE2\\x98A"},               // then "A"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Log::Escape(c.in), c.out) << c.in;
    EXPECT_EQ(Log::Escape(Log::Escape(c.in)), c.out) << "escaping twice changed " << c.in;
  }
}

}  // namespace
