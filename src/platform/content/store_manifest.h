#pragma once
// The store's manifest.json: each video's object path ("challenges/qvsitu0001.mp4") with its size
// in bytes and its SHA-256. It comes from the network, so it is read within limits (its size, its
// nesting, its number of videos), and a size or hash out of range is left unknown, never trusted.
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct StoreManifestEntry {
  long long bytes = -1;  // 1 to kMaxVideoBytes, -1 when unknown
  std::string sha256;    // 64 lower-case hex digits, empty when unknown
};

struct StoreManifest {
  static constexpr long long kMaxBytes = 4LL << 20;  // the packaged one holds a few hundred videos in 40 kB
  static constexpr int kMaxDepth = 8;
  static constexpr size_t kMaxVideos = 10000;
  static constexpr long long kMaxVideoBytes = 4LL << 30;

  std::map<std::string, StoreManifestEntry> videos;

  // The entry of an object path; nullptr when the manifest does not name it.
  const StoreManifestEntry* Find(const std::string& objectPath) const;
};

// nullopt, with why, when the text is refused as a whole (too large, too deep, too many videos, not
// JSON, not an object).
std::optional<StoreManifest> ParseStoreManifest(std::string_view text, std::string* why);
