/*
 * Checks the pure functions that turn a video address into a cache file name, with no server or
 * player involved. Each rule returns a name or a problem text, and the cases fix where the address
 * is cut and which results are refused.
 */
#include "video/video_cache.h"

#include <gtest/gtest.h>

namespace {
// For introFinal.mp4 the last F is the one in Final, so the name is "inal.mp4" and not the whole
// file name. With two question marks the cut is at the last one, so part of the query stays in the
// name.
TEST(VideoCacheNames, RuleATakesTheTextBetweenTheLastUpperFAndTheLastQuestionMark) {
  struct Case {
    const char* url;
    const char* name;  // nullptr: no name
  } cases[] = {
      {"https://store/o/clips%2Fintro.mp4?v=2", "intro.mp4"},
      {"https://store/o/clips%2FintroFinal.mp4?v=2", "inal.mp4"},
      {"https://store/o/a%2Fb%2Fc.mp4?alt=media&v=1", "c.mp4"},
      {"https://store/o/clips%2Fintro.mp4?v=2&token=abc?x=1", "intro.mp4?v=2&token=abc"},
      {"https://store/o/clips%2Fintro.mp4", nullptr},           // no "?"
      {"https://store/o/clips%2Fintro.mp4?Format=1", nullptr},  // last F after the "?"
      {"https://store/o/clips.mp4?v=1", nullptr},               // no F: the head would hold slashes
      {"https://store/o/clips%2F?v=1", nullptr},                // empty
      {"https://store/o/x%2F..?v=1", nullptr},
      {"https://store/o/x%2F.?v=1", nullptr},
      {"https://store/o/x%2Fa.mp4.partial?v=1", nullptr},  // our own temporary-file suffix
  };
  for (auto& c : cases) {
    CacheName n = CacheNameRuleA(c.url);
    if (c.name) {
      EXPECT_TRUE(n.Ok()) << c.url << ": " << n.problem;
      EXPECT_EQ(n.name, c.name) << c.url;
    } else {
      EXPECT_FALSE(n.Ok()) << c.url << " gave " << n.name;
      // A refusal must also carry a reason.
      EXPECT_FALSE(n.problem.empty());
    }
  }
}

// Here %2F is plain text and does not divide segments, so it stays in the name.
TEST(VideoCacheNames, RuleBKeepsTheLastSegmentWithItsQuery) {
  EXPECT_EQ(CacheNameRuleB("http://h/challenges%2Fsilaba.mp4?v=1").name, "challenges%2Fsilaba.mp4?v=1");
  EXPECT_EQ(CacheNameRuleB("http://h/a/b.mp4").name, "b.mp4");
  EXPECT_FALSE(CacheNameRuleB("nothing").Ok());
  EXPECT_FALSE(CacheNameRuleB("http://h/a/").Ok());
  EXPECT_FALSE(CacheNameRuleB("http://h/a/..").Ok());
  // The last slash counts even inside the query, which makes the name c.mp4.
  EXPECT_EQ(CacheNameRuleB("http://h/a.mp4?next=b/c.mp4").name, "c.mp4");
}

// Both kinds of slash are refused, wherever they stand, and so are the empty name and the dot
// names.
TEST(VideoCacheNames, RuleCAcceptsOnlyAPlainFileName) {
  EXPECT_EQ(CacheNameRuleC("intro.mp4").name, "intro.mp4");
  for (const char* bad : {"", ".", "..", "../x.mp4", "videos/intro.mp4", "/etc/passwd", "a\\b.mp4"})
    EXPECT_FALSE(CacheNameRuleC(bad).Ok()) << bad;
}

// The blank inside "a b.mp4" stays, and text of blanks alone becomes empty.
TEST(VideoCacheNames, TrimRemovesOuterWhiteSpaceOnly) {
  EXPECT_EQ(TrimUrl("  \t http://h/a b.mp4?v=1 \n"), "http://h/a b.mp4?v=1");
  EXPECT_EQ(TrimUrl("   "), "");
}
}  // namespace
