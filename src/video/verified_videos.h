#pragma once
// The cached videos found whole: each one's size and SHA-256 (as the store's manifest gave them
// when it gave them), with what its file looked like then (device, inode, size, modification
// time), so that a later start knows them without reading them again. A file changed since (cut,
// replaced, touched) is no longer known. Kept in the data folder, replaced in one step on Save.
#include <map>
#include <optional>
#include <string>

class VerifiedVideos {
 public:
  static constexpr long long kFileLimit = 2LL << 20;
  static constexpr size_t kMaxEntries = 10000;

  struct Entry {
    long long bytes = 0;
    std::string sha256;  // empty when the store gave none
  };

  // The record of the data folder as it is now.
  static std::string DefaultFile();
  explicit VerifiedVideos(std::string recordFile = DefaultFile());

  // Reads the record; a damaged or refused one is removed with one log line and starts empty.
  void Load();
  // The entry of a file that is still the one recorded.
  std::optional<Entry> Find(const std::string& file) const;
  // Records the file as it is now; false when it is no regular file.
  bool Add(const std::string& file, const std::string& sha256);
  void Forget(const std::string& file);
  bool Save() const;

 private:
  struct Stamp {
    Entry entry;
    unsigned long long device = 0, inode = 0;
    long long mtimeNs = 0;
  };
  static std::optional<Stamp> StampOf(const std::string& path);
  std::string Key(const std::string& file) const;

  std::string record_;
  std::string folder_;  // names are kept relative to it, so the data folder may move
  std::map<std::string, Stamp> entries_;
};
