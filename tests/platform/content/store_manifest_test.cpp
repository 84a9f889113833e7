/*
 * Feeds JSON texts to ParseStoreManifest and checks two outcomes. An entry with an unusable size
 * or hash stays in the manifest with only that field marked unknown, as -1 or an empty string. A
 * text that breaks a limit or has the wrong shape gives no manifest at all, and the reason text
 * tells which rule refused it.
 */
#include "platform/content/store_manifest.h"

#include <gtest/gtest.h>

namespace {
const std::string kHash(64, 'a');

TEST(StoreManifest, SizesAndHashesOutOfRangeAreLeftUnknown) {
  // Entry b mixes both outcomes: its size is a valid 64-bit integer yet must read as unknown,
  // while its 64-digit hash is kept in lower case. Entry e's hash is one digit too long at 65.
  // Entry g's inner object must not supply the outer entry's size or hash.
  auto manifest = ParseStoreManifest(R"({"videos": {
      "challenges/a.mp4": {"id": "A", "hash": ")" +
                                         kHash + R"(", "seconds": 12.5, "bytes": 100758},
      "challenges/b.mp4": {"bytes": 9223372036854775807, "hash": "ABCDEF)" +
                                         std::string(58, '0') + R"("},
      "challenges/c.mp4": {"bytes": 1e300, "hash": "not hex"},
      "challenges/d.mp4": {"bytes": -5, "hash": 7},
      "challenges/e.mp4": {"bytes": 1.5, "hash": ")" +
                                         kHash + R"(0"},
      "challenges/f.mp4": {"bytes": "123"},
      "challenges/g.mp4": {"bytes": 0, "nested": {"bytes": 10, "hash": ")" +
                                         kHash + R"("}},
      "challenges/h.mp4": [1, 2]
    }, "totalBytes": 1e300})",
                                     nullptr);
  ASSERT_TRUE(manifest);
  struct Want {
    const char* path;
    long long bytes;
    std::string sha256;
  } wants[] = {
      {"challenges/a.mp4", 100758, kHash}, {"challenges/b.mp4", -1, "abcdef" + std::string(58, '0')},
      {"challenges/c.mp4", -1, ""},        {"challenges/d.mp4", -1, ""},
      {"challenges/e.mp4", -1, ""},        {"challenges/f.mp4", -1, ""},
      {"challenges/g.mp4", -1, ""},
  };
  for (auto& w : wants) {
    SCOPED_TRACE(w.path);
    const StoreManifestEntry* entry = manifest->Find(w.path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->bytes, w.bytes);
    EXPECT_EQ(entry->sha256, w.sha256);
  }
  EXPECT_EQ(manifest->Find("challenges/missing.mp4"), nullptr);
}

TEST(StoreManifest, AHostileManifestIsRefusedWholeWithoutBuildingIt) {
  // The brackets balance, so the text is valid JSON and only its depth can refuse it.
  std::string deep = "{\"videos\": " + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
  std::string many = "{\"videos\": {";
  // The inclusive bound writes kMaxVideos + 1 distinct keys, one over the limit.
  for (size_t i = 0; i <= StoreManifest::kMaxVideos; ++i)
    many += (i ? ",\"v" : "\"v") + std::to_string(i) + "\": {\"bytes\": 1}";
  many += "}}";
  // The padding alone is kMaxBytes long, so the text around it takes the whole over the limit.
  std::string large = "{\"videos\": {}, \"pad\": \"" + std::string(StoreManifest::kMaxBytes, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"nested", deep, "nested"},     {"too many videos", many, "videos"},
      {"too large", large, "larger"}, {"not JSON", "{\"videos\": {", "JSON"},
      {"an array", "[]", "object"},   {"a number", "5", "object"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(ParseStoreManifest(c.text, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  EXPECT_TRUE(ParseStoreManifest("{}", nullptr));
}
}  // namespace
