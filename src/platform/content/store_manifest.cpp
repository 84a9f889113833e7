/*
 * Streams the manifest's JSON through a SAX reader that keeps a stack of open objects and arrays,
 * and uses the depth and keys on it to recognise a video's fields. A callback that returns false
 * stops the parse, leaving its reason in why, which ParseStoreManifest hands to the caller. A bad
 * size or hash is merely skipped, so its entry stays with unknown values.
 */
#include "platform/content/store_manifest.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <vector>

namespace {
using json = nlohmann::json;

// Reads only what the app uses, without building the document: memory stays that of the entries kept.
class ManifestReader : public nlohmann::json_sax<json> {
 public:
  StoreManifest manifest;
  std::string why;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t v) override { return Size(static_cast<long double>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Size(static_cast<long double>(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Size(v); }
  bool string(string_t& v) override {
    // A hash of the wrong length or with a non-hex character falls through to Value, which lets
    // the parse go on.
    if (Field("hash") && v.size() == 64 && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      entry_->sha256 = v;
    }
    return Value();
  }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    key_ = k;
    // Depth 2 is inside "videos" itself: in {"videos":{"a.mp4":{"bytes":5}}} the root is level 1,
    // "videos" level 2 and the entry level 3, where Field matches "bytes".
    if (InVideos() && levels_.size() == 2) {
      // A name already in the map is let through at the limit, since it adds no entry.
      if (manifest.videos.size() >= StoreManifest::kMaxVideos && !manifest.videos.count(k)) {
        why = "more than " + std::to_string(StoreManifest::kMaxVideos) + " videos";
        return false;
      }
      // Map nodes do not move, so the pointer survives later insertions. A repeated name reuses
      // its entry, and later valid fields overwrite earlier ones.
      entry_ = &manifest.videos[k];
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    why = std::string("not JSON: ") + e.what();
    return false;
  }

 private:
  struct Level {
    bool object;
    std::string key;  // the key this level is the value of
  };
  bool InVideos() const { return levels_.size() >= 2 && levels_[1].object && levels_[1].key == "videos"; }
  // A field of one video's entry.
  bool Field(const char* name) const {
    return InVideos() && levels_.size() == 3 && levels_[2].object && entry_ && key_ == name;
  }
  bool Open(bool object) {
    if (levels_.empty() && !object) {
      why = "not an object";
      return false;
    }
    // Checked before the push, so the eighth level opens and the ninth is refused.
    if (static_cast<int>(levels_.size()) >= StoreManifest::kMaxDepth) {
      why = "nested deeper than " + std::to_string(StoreManifest::kMaxDepth) + " levels";
      return false;
    }
    levels_.push_back({object, key_});
    key_.clear();
    return true;
  }
  bool Close() {
    levels_.pop_back();
    // Leaving an entry drops the pointer, while closing something nested deeper inside it keeps
    // it.
    if (levels_.size() < 3) entry_ = nullptr;
    key_.clear();
    return true;
  }
  bool Value() {
    // A value with no level open means the whole document is a bare scalar.
    if (levels_.empty()) {
      why = "not an object";
      return false;
    }
    return true;
  }
  bool Size(long double v) {
    // Whole numbers in range only: a size of 1e300 or INT64_MAX names no file that could be stored.
    if (Field("bytes") && std::isfinite(v) && v >= 1 && v <= StoreManifest::kMaxVideoBytes && std::floor(v) == v)
      entry_->bytes = static_cast<long long>(v);
    return Value();
  }

  std::vector<Level> levels_;
  std::string key_;
  StoreManifestEntry* entry_ = nullptr;
};
}  // namespace

// The pointer refers into the map, so it must not outlive this manifest.
const StoreManifestEntry* StoreManifest::Find(const std::string& objectPath) const {
  auto it = videos.find(objectPath);
  return it == videos.end() ? nullptr : &it->second;
}

std::optional<StoreManifest> ParseStoreManifest(std::string_view text, std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // Refused before any parsing, so an oversized text costs no parse work.
  if (static_cast<long long>(text.size()) > StoreManifest::kMaxBytes)
    return refuse("larger than " + std::to_string(StoreManifest::kMaxBytes) + " bytes");
  ManifestReader reader;
  // A failed parse discards the entries read so far; no partial manifest is returned.
  if (!json::sax_parse(text, &reader)) return refuse(reader.why.empty() ? "not JSON" : reader.why);
  return std::move(reader.manifest);
}
