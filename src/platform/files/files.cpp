/*
 * Keeps the app's data folder and does its file work, with whole-file writes going through
 * AtomicFile. That class writes to a temporary file beside the target, and Commit syncs it and
 * renames it over the target, so a reader finds the old content or the new, never half. Open uses
 * a fresh temporary name each time; Resume uses a fixed one under a lock, which Keep leaves on
 * disk for a later Resume. A failed write or commit ends in Abort, which deletes the temporary
 * file.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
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

// Reads errno, so it must run before any other call that could change it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

std::string Files::DataFolder() {
  std::lock_guard lock(gMutex);
  // The default is worked out on first use, and again after SetDataFolder is given an empty path.
  if (gDataFolder.empty()) gDataFolder = DefaultDataFolder();
  return gDataFolder;
}

namespace {
// Playback addresses are "file://" + path, which needs an absolute path without a trailing slash.
std::string AbsoluteFolder(std::string path) {
  // From /home, "data/../x/" becomes "/home/x"; a lone "/" is kept. If no absolute path can be
  // formed, the text stays as given.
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
  // A relative or empty XDG_DATA_HOME is passed over in favour of HOME.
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
  // Asks for the outcome, because create_directories also returns false when the folder was there
  // already.
  return fs::is_directory(path, ec);
}

bool Files::IsTemporaryName(std::string_view name) {
  auto endsWith = [name](std::string_view suffix) {
    // The length is tested first, as the subtraction would wrap around for a name shorter than the
    // suffix.
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  return endsWith(kTemporarySuffix) || endsWith(kResumeInfoSuffix);
}

long long Files::Size(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

long long Files::FreeSpace(const std::string& path) {
  std::error_code ec;
  fs::path folder = fs::absolute(path, ec);
  // The path may not exist yet, so this climbs to the nearest existing folder: /data/new/a.mp4
  // asks about /data if only that exists. The root is its own parent, which ends the climb.
  while (!folder.empty() && !fs::is_directory(folder, ec) && folder != folder.parent_path())
    folder = folder.parent_path();
  struct statvfs s {};
  if (::statvfs(folder.c_str(), &s) != 0) return -1;
  // f_bavail counts blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096 give
  // 4096000 bytes. Both are widened before multiplying.
  return static_cast<long long>(s.f_bavail) * static_cast<long long>(s.f_frsize);
}

bool Files::WriteAllBytes(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  // Stops at the first step that fails, so error holds that step's message.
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
  // The process id and counter keep names apart between processes and within one; O_EXCL fails on
  // a leftover file of the same name rather than writing into it.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (error) *error = ErrnoText("Cannot create file");
    // Cleared so that a later Abort cannot delete a file this object did not create.
    temp_.clear();
    return false;
  }
  path_ = path;
  written_ = 0;
  resumable_ = false;
  return true;
}

bool AtomicFile::Resume(const std::string& path, std::string* error) {
  Abort();
  if (path.empty() || path.back() == '/') {
    if (error) *error = "Invalid file path";
    return false;
  }
  // No process id or counter here: a later run must find the same partial file.
  std::string temp = path + std::string(Files::kTemporarySuffix);
  // Without O_TRUNC the earlier bytes stay, and O_NOFOLLOW refuses a symbolic link in the file's
  // place.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (error) *error = ErrnoText("Cannot create file");
    return false;
  }
  // Two writers appending to one partial file would interleave their bytes.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = "Another download is writing " + temp;
    ::close(fd);
    return false;
  }
  // New bytes go after the old ones, and the count starts from them: a 4096-byte partial file
  // begins with written_ at 4096.
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) {
    if (error) *error = ErrnoText("Cannot read file");
    ::close(fd);
    return false;
  }
  // Members change only once every step has succeeded, so a failed Resume leaves this object
  // closed and the partial file on disk.
  fd_ = fd;
  temp_ = std::move(temp);
  path_ = path;
  written_ = end;
  resumable_ = true;
  return true;
}

bool AtomicFile::Restart(std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "Cannot write file: not open";
    return false;
  }
  // ftruncate does not move the write position; without the seek, the next write would leave a gap
  // of zeros before it.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    if (error) *error = ErrnoText("Cannot write file");
    Abort();
    return false;
  }
  written_ = 0;
  return true;
}

void AtomicFile::Keep() {
  // A file from Open has a one-time name that no later Resume would look for, so it is deleted
  // instead.
  if (!resumable_) {
    Abort();
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // With the name forgotten, a later Abort cannot delete the partial file. Closing the descriptor
  // has released its lock.
  temp_.clear();
  resumable_ = false;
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
    // Interrupted before anything was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = ErrnoText("Cannot write file");
      // Deletes the temporary file even when it came from Resume.
      Abort();
      return false;
    }
    // write may take fewer bytes than asked: 4096 of 10000 leaves 5904 for the next round.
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
    // The message is built before Abort, whose unlink and close could overwrite errno.
    if (error) *error = ErrnoText(what);
    Abort();
    return false;
  };
  // Without the sync a crash after the rename could leave a complete-looking name over missing data.
  if (::fsync(fd_) != 0) return fail("Cannot flush file");
  // Renamed while still open: a resumable file's lock holds until its name has gone.
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return fail("Cannot rename file");
  ::close(fd_);  // the bytes are on disk already
  fd_ = -1;
  // The temporary name no longer exists after the rename; clearing it keeps Abort from trying to
  // unlink it.
  temp_.clear();
  resumable_ = false;
  return true;
}

// Has no effect on a closed object, so Open and Resume can begin with it to drop unfinished work.
void AtomicFile::Abort() {
  // Unlinked before the close, so no other writer can lock the name while it is still there.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.clear();
  resumable_ = false;
}

bool Files::ReadAllBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  // tellg gives -1 when the position cannot be told; bytes is still untouched then. An empty file
  // has size 0 and succeeds with empty bytes.
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(bytes.data(), size);
  return static_cast<bool>(in) || in.eof();
}
