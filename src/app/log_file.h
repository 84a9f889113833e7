#pragma once
// The app's whole log in a file, for a windowed run whose terminal shows warnings and errors only:
// every line as it was logged, one a line, in quimbaro.log of the state folder. Kept small: a file
// past its limit becomes quimbaro.log.1 (replacing the one before) and a new one starts, at opening
// and while it is written. Lines come from any thread.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

class LogFile {
 public:
  static constexpr long long kLimit = 1 << 20;

  // $XDG_STATE_HOME/quimbaro when that is an absolute path, else ~/.local/state/quimbaro; empty
  // when neither is known.
  static std::filesystem::path DefaultFolder();

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates the folder (for this user only) and opens its quimbaro.log to add to; false with the
  // reason in `error`. A link or anything but a regular file in its place is refused.
  bool Open(const std::filesystem::path& folder, std::string* error, long long limit = kLimit);
  void Write(const std::string& line);
  const std::filesystem::path& path() const { return path_; }

 private:
  bool OpenFile(std::string* error);
  void Rotate();

  std::mutex mutex_;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  long long size_ = 0;
  long long limit_ = kLimit;
};
