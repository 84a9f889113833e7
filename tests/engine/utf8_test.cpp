#include "engine/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, CountsSplitsCutsAndUpperCasesByCharacter) {
  struct Case {
    std::string text;
    size_t length;
    std::string prefix2;
    std::string upper;
  };
  const Case cases[] = {
      {"abc", 3, "ab", "ABC"},
      {"ñandú", 5, "ña", "ÑANDÚ"},
      {"ç€x", 3, "ç€", "Ç€X"},  // the euro sign has no case
      {"ÿ÷", 2, "ÿ÷", "Ÿ÷"},    // the division sign is not a letter
      {"\xff"
       "a",
       2,
       "\xff"
       "a",
       "\xff"
       "A"},                        // a stray byte is a character of its own
      {"\xc3", 1, "\xc3", "\xc3"},  // a cut sequence too
      {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::Length(c.text), c.length) << c.text;
    EXPECT_EQ(utf8::Characters(c.text).size(), c.length) << c.text;
    EXPECT_EQ(utf8::Prefix(c.text, 2), c.prefix2) << c.text;
    EXPECT_EQ(utf8::Upper(c.text), c.upper) << c.text;
  }
  EXPECT_EQ(utf8::Characters("añb"), (std::vector<std::string>{"a", "ñ", "b"}));
}
