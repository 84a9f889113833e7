/*
 * Remembers videos already found whole, as a map from file name to size, hash and stat data,
 * backed by a small text file. Load fills the map, Find and Add compare or record a file's present
 * stat data without reading its content, and Save writes the map back; changes made by Add and
 * Forget stay in memory until then. Add and Load apply the same limits, because a single bad line
 * makes Load drop the whole record.
 */
#include "video/verified_videos.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "engine/log.h"
#include "platform/content/store_manifest.h"
#include "platform/files/files.h"

namespace {
constexpr const char* kMagic = "quimbaro-verified 1";

bool IsSha256(const std::string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}
}  // namespace

std::string VerifiedVideos::DefaultFile() { return Files::DataFolder() + "/verified_videos"; }

VerifiedVideos::VerifiedVideos(std::string recordFile)
    : record_(std::move(recordFile)), folder_(std::filesystem::path(record_).parent_path().string()) {}

// With the record in "/d", "/d/Data/a.mp4" becomes "Data/a.mp4"; a file outside that folder keeps
// its path as given.
std::string VerifiedVideos::Key(const std::string& file) const {
  std::string prefix = folder_ + "/";
  return file.rfind(prefix, 0) == 0 ? file.substr(prefix.size()) : file;
}

// Fills in everything but the hash, which stat cannot give; Add sets it afterwards and Find
// returns the recorded one.
std::optional<VerifiedVideos::Stamp> VerifiedVideos::StampOf(const std::string& path) {
  struct stat st {};
  // stat never opens the file, so nothing under the name can block it.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Stamp s;
  s.entry.bytes = static_cast<long long>(st.st_size);
  s.device = static_cast<unsigned long long>(st.st_dev);
  s.inode = static_cast<unsigned long long>(st.st_ino);
  // Unsigned: a time set far in the future must not overflow; only equality matters.
  s.mtimeNs = static_cast<long long>(static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1'000'000'000ULL +
                                     static_cast<unsigned long long>(st.st_mtim.tv_nsec));
  return s;
}

void VerifiedVideos::Load() {
  entries_.clear();
  std::string text, refusal;
  if (!Files::ReadAllBytes(record_, text, kFileLimit, &refusal)) {
    // Without a refusal text the read merely failed, and the map stays empty.
    if (!refusal.empty()) Files::Discard(record_, refusal);
    return;
  }
  std::istringstream in(text);
  std::string line;
  // An empty file has no first line, so it counts as damaged too.
  bool damaged = !std::getline(in, line) || line != kMagic;
  // "bytes sha256|- device inode mtime name": the name last, as it may hold spaces.
  while (!damaged && std::getline(in, line)) {
    std::istringstream fields(line);
    Stamp s;
    std::string hash, name;
    // "5000 - 1 2 3 my clip.mp4" gives 5000 bytes, no hash, device 1, inode 2, time 3 and the name
    // "my clip.mp4". Exactly one space is taken before the name, so a name that itself begins with
    // a space survives.
    if (!(fields >> s.entry.bytes >> hash >> s.device >> s.inode >> s.mtimeNs) || fields.get() != ' ' ||
        !std::getline(fields, name) || name.empty() || s.entry.bytes < 1 ||
        s.entry.bytes > StoreManifest::kMaxVideoBytes || (hash != "-" && !IsSha256(hash)) ||
        entries_.size() >= kMaxEntries) {
      damaged = true;
      break;
    }
    s.entry.sha256 = hash == "-" ? "" : hash;
    entries_[name] = std::move(s);
  }
  if (damaged) {
    // Entries read before the bad line go as well: the record is taken whole or not at all.
    entries_.clear();
    Log::Warning("Verified videos record damaged, every video is checked again: " + record_);
    std::error_code ec;
    std::filesystem::remove(record_, ec);
  }
}

// Any difference in size, device, inode or time gives nothing, but the stale entry stays in the
// map until Add replaces it or Forget removes it.
std::optional<VerifiedVideos::Entry> VerifiedVideos::Find(const std::string& file) const {
  auto it = entries_.find(Key(file));
  if (it == entries_.end()) return std::nullopt;
  auto now = StampOf(file);
  const Stamp& was = it->second;
  if (!now || now->entry.bytes != was.entry.bytes || now->device != was.device || now->inode != was.inode ||
      now->mtimeNs != was.mtimeNs)
    return std::nullopt;
  return was.entry;
}

// The content is not read here, so the caller must have checked the video first. On false, an
// earlier entry for the same file is left as it was.
bool VerifiedVideos::Add(const std::string& file, const std::string& sha256) {
  auto stamp = StampOf(file);
  std::string key = Key(file);
  // A line break in the name would split the entry over two lines of the record.
  if (!stamp || key.find('\n') != std::string::npos || stamp->entry.bytes < 1 ||
      stamp->entry.bytes > StoreManifest::kMaxVideoBytes || (!sha256.empty() && !IsSha256(sha256)))
    return false;
  // A full record still accepts a new stamp for a file it already holds.
  if (entries_.size() >= kMaxEntries && !entries_.count(key)) return false;
  stamp->entry.sha256 = sha256;
  entries_[key] = std::move(*stamp);
  return true;
}

void VerifiedVideos::Forget(const std::string& file) { entries_.erase(Key(file)); }

bool VerifiedVideos::Save() const {
  std::string text = std::string(kMagic) + "\n";
  for (const auto& [name, s] : entries_)
    text += std::to_string(s.entry.bytes) + " " + (s.entry.sha256.empty() ? "-" : s.entry.sha256) + " " +
            std::to_string(s.device) + " " + std::to_string(s.inode) + " " + std::to_string(s.mtimeNs) + " " + name +
            "\n";
  std::string error;
  // A folder or FIFO under the record's name would keep the new record from taking its place.
  if (std::string refused = Files::Refusal(record_, FileUse::Write); !refused.empty()) Files::Discard(record_, refused);
  if (Files::WriteAllBytes(record_, text, &error)) return true;
  Log::Warning("Verified videos record not saved: " + error);
  return false;
}
