#include "platform/files/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {
std::mutex gMutex;
std::string gDataFolder;
std::atomic<unsigned> gTempCounter{0};

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

std::string Files::DataFolder() {
  std::lock_guard lock(gMutex);
  if (gDataFolder.empty()) gDataFolder = DefaultDataFolder();
  return gDataFolder;
}

namespace {
// Playback addresses are "file://" + path, which needs an absolute path without a trailing slash.
std::string AbsoluteFolder(std::string path) {
  std::error_code ec;
  if (!path.empty()) {
    auto absolute = fs::absolute(path, ec);
    if (!ec) path = absolute.lexically_normal().string();
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}
}  // namespace

void Files::SetDataFolder(std::string path) {
  path = AbsoluteFolder(std::move(path));
  std::lock_guard lock(gMutex);
  gDataFolder = std::move(path);
}

std::string Files::DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/quimbaro";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quimbaro";
  return (fs::current_path() / "quimbaro-data").string();
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool Files::CreateDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool Files::WriteAllBytes(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  return file.Open(path, error) && file.Write(bytes, error) && file.Commit(error);
}

bool AtomicFile::Open(const std::string& path, std::string* error) {
  Abort();
  if (path.empty() || path.back() == '/') {
    if (error) *error = "Invalid file path";
    return false;
  }
  // The temporary file lies in the same folder so that the rename cannot cross file systems.
  temp_ = path + "." + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter++) +
          std::string(Files::kTemporarySuffix);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (error) *error = ErrnoText("Cannot create file");
    temp_.clear();
    return false;
  }
  path_ = path;
  written_ = 0;
  return true;
}

bool AtomicFile::Write(std::string_view bytes, std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "Cannot write file: not open";
    return false;
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = ErrnoText("Cannot write file");
      Abort();
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
    written_ += n;
  }
  return true;
}

bool AtomicFile::Commit(std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "Cannot write file: not open";
    return false;
  }
  auto fail = [&](const char* what) {
    if (error) *error = ErrnoText(what);
    Abort();
    return false;
  };
  // Without the sync a crash after the rename could leave a complete-looking name over missing data.
  if (::fsync(fd_) != 0) return fail("Cannot flush file");
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail("Cannot close file");
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return fail("Cannot rename file");
  temp_.clear();
  return true;
}

void AtomicFile::Abort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool Files::ReadAllBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(bytes.data(), size);
  return static_cast<bool>(in) || in.eof();
}
