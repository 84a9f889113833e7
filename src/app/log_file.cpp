/*
 * Appends log lines to one file and bounds its growth by moving it aside as a single older copy.
 * Open and Write take the mutex; OpenFile and Rotate do not and rely on the caller holding it.
 * While file_ is null, Write drops its lines.
 */
#include "app/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

fs::path LogFile::DefaultFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative or empty value is ignored and HOME is tried next; an empty result makes Open fail.
  if (state && fs::path(state).is_absolute()) return fs::path(state) / "quimbaro";
  const char* home = std::getenv("HOME");
  if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local/state/quimbaro";
  return {};
}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

bool LogFile::Open(const fs::path& folder, std::string* error, long long limit) {
  std::lock_guard lock(mutex_);
  if (folder.empty()) {
    *error = "no hay carpeta de estado (ni XDG_STATE_HOME ni HOME)";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *error = folder.string() + ": " + ec.message();
    return false;
  }
  // The log may name addresses and codes: for this user's eyes.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  path_ = folder / "quimbaro.log";
  limit_ = limit;
  if (!OpenFile(error)) return false;
  if (size_ > limit_) Rotate();
  return file_ != nullptr;
}

bool LogFile::OpenFile(std::string* error) {
  // O_NOFOLLOW refuses a symbolic link in the file's place, and 0600 applies only when the file is
  // created.
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = path_.string() + ": " + (fd < 0 ? std::strerror(errno) : "no es un archivo normal");
    if (fd >= 0) ::close(fd);
    return false;
  }
  file_ = fdopen(fd, "a");
  if (!file_) {
    ::close(fd);
    if (error) *error = path_.string() + ": " + std::strerror(errno);
    return false;
  }
  size_ = info.st_size;
  return true;
}

void LogFile::Rotate() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  // The rename replaces an earlier ".1", so at most two files remain.
  fs::rename(path_, fs::path(path_.string() + ".1"), ec);
  if (ec) fs::remove(path_, ec);  // never let it grow on
  OpenFile(nullptr);
}

void LogFile::Write(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  // Counts the newline. The line that crosses the limit is written whole before the file rotates.
  size_ += static_cast<long long>(line.size()) + 1;
  if (size_ > limit_) Rotate();
}
