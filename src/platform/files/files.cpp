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
  auto fail = [&](std::string why, const std::string& temp) {
    if (!temp.empty()) ::unlink(temp.c_str());
    if (error) *error = std::move(why);
    return false;
  };
  if (path.empty() || path.back() == '/') return fail("Invalid file path", "");
  // The temporary file lies in the same folder so that the rename cannot cross file systems.
  std::string temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter++) +
                     std::string(kTemporarySuffix);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(ErrnoText("Cannot create file"), "");
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = ErrnoText("Cannot write file");
      ::close(fd);
      return fail(why, temp);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Without the sync a crash after the rename could leave a complete-looking name over missing data.
  if (::fsync(fd) != 0) {
    std::string why = ErrnoText("Cannot flush file");
    ::close(fd);
    return fail(why, temp);
  }
  if (::close(fd) != 0) return fail(ErrnoText("Cannot close file"), temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(ErrnoText("Cannot rename file"), temp);
  return true;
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
