/*
 * Opens, reads, hashes and replaces files with POSIX calls and std::filesystem. Reads and resumed
 * writes go through DataFile::Open, which inspects the descriptor it got and hands it on only for
 * a regular file. Replacement goes through AtomicFile: Open or Resume prepares a temporary file,
 * Write appends to it, and Commit, Keep or Abort ends it and leaves the object ready for another
 * file. The data folder's path is shared process state behind one mutex.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace {
std::mutex gMutex;
// Guarded by gMutex. Empty means not chosen yet, and DataFolder() then fills in the default.
std::string gDataFolder;
// Tells apart the temporary files of one process, as the process id does between processes; atomic
// because AtomicFile objects on several threads draw from it.
std::atomic<unsigned> gTempCounter{0};

// Reads errno when called, so it must run before any cleanup (close, unlink) that may overwrite
// it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}
}  // namespace

// Opens first and judges afterwards, with fstat on the descriptor: a check by path could look at
// one file and then open another. On success problem is left untouched.
DataFile DataFile::Open(const std::string& path, int flags, std::string* problem) {
  DataFile f;
  auto refuse = [&](State state, std::string why) {
    f.state_ = state;
    if (problem) *problem = std::move(why);
    return std::move(f);
  };
  // The access mode is a field, not a bit: O_RDONLY is 0 on Linux, so it has to be masked out and
  // compared.
  const bool writes = (flags & O_ACCMODE) != O_RDONLY;
  // O_NOCTTY keeps a terminal opened by this name from becoming the controlling one. The mode 0644
  // matters only with O_CREAT, and the umask still narrows it.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT) return refuse(State::Missing, "no such file");
    // What open itself refuses: a symbolic link under O_NOFOLLOW, a folder or a FIFO to write.
    if (e == ELOOP) return refuse(State::Refused, "a symbolic link");
    if (e == EISDIR) return refuse(State::Refused, "a folder");
    // ENXIO is what a FIFO without a reader gives to a non-blocking open for writing, and what a
    // socket gives to any open.
    if (e == ENXIO || e == ENODEV || e == EOPNOTSUPP) return refuse(State::Refused, "a FIFO, device or socket");
    return refuse(State::Failed, std::strerror(e));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Taken before the close, which may set errno itself.
    std::string why = std::strerror(errno);
    ::close(fd);
    return refuse(State::Failed, why);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(State::Refused, KindOf(st.st_mode));
  }
  // A write through a hard link lands in the other name's file too, wherever that lies.
  if (writes && st.st_nlink > 1) {
    ::close(fd);
    return refuse(State::Refused, "a file with " + std::to_string(st.st_nlink) + " names (hard links)");
  }
  // Meaningless for a regular file, but later reads and writes stay plain ones.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here on f owns the descriptor; the refusals above had to close it by hand.
  f.fd_ = fd;
  f.state_ = State::Open;
  f.size_ = static_cast<long long>(st.st_size);
  return f;
}

DataFile::~DataFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The source gives up its descriptor, otherwise both destructors would close the same number,
// which may by then belong to another file.
DataFile::DataFile(DataFile&& o) noexcept : fd_(o.fd_), state_(o.state_), size_(o.size_) { o.fd_ = -1; }

DataFile& DataFile::operator=(DataFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    state_ = o.state_;
    size_ = o.size_;
    o.fd_ = -1;
  }
  return *this;
}

// Afterwards IsOpen() is false and the destructor closes nothing, but state_ and size_ keep their
// values.
int DataFile::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

// Returns a copy, so no caller holds a reference to the global after the lock is gone.
// DefaultDataFolder() runs under the lock and must not take gMutex itself, since the mutex is not
// recursive.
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
    // Resolves dots by text alone, without following links: "/data/./a/../b/" becomes "/data/b/",
    // and the loop below then drops the slash. A lone "/" stays.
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
  // A relative XDG_DATA_HOME is passed over, because its meaning would change with the working
  // directory.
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
  // The folder's presence decides, not the result of create_directories, which is false when the
  // folder was already there.
  return fs::is_directory(path, ec);
}

bool Files::IsTemporaryName(std::string_view name) {
  auto endsWith = [name](std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  // Both tests are needed: "a.mp3.partial.info" does not end with ".partial".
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
  // Climbs to the nearest existing folder: for "/data/new/a.mp3" with only "/data" present, it
  // asks about "/data". The last condition ends the climb at the root, which is its own parent.
  while (!folder.empty() && !fs::is_directory(folder, ec) && folder != folder.parent_path())
    folder = folder.parent_path();
  struct statvfs s {};
  if (::statvfs(folder.c_str(), &s) != 0) return -1;
  // f_bavail counts the blocks open to unprivileged processes, in units of f_frsize: 1000 blocks
  // of 4096 bytes give 4096000.
  return static_cast<long long>(s.f_bavail) * static_cast<long long>(s.f_frsize);
}

// The first step that fails stops the chain, and the AtomicFile has then already removed its
// temporary file.
bool Files::WriteAllBytes(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile file;
  return file.Open(path, error) && file.Write(bytes, error) && file.Commit(error);
}

// Drops any write still in progress on this object first. For "a.dat" in process 4242 the first
// temporary name is "a.dat.4242-0.partial".
bool AtomicFile::Open(const std::string& path, std::string* error) {
  Abort();
  if (path.empty() || path.back() == '/') {
    if (error) *error = "Invalid file path";
    return false;
  }
  // The temporary file lies in the same folder so that the rename cannot cross file systems.
  temp_ = path + "." + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter++) +
          std::string(Files::kTemporarySuffix);
  // O_EXCL makes the open fail when the name is taken, even by a symbolic link, so nothing
  // existing is written to.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (error) *error = ErrnoText("Cannot create file");
    // Forgotten so that a later Abort does not unlink a file this object did not create.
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
  // No process id or counter here: a later run has to find the same name again.
  std::string temp = path + std::string(Files::kTemporarySuffix);
  std::string problem;
  // Without O_TRUNC, so the bytes of an earlier attempt survive.
  DataFile opened = DataFile::Open(temp, O_WRONLY | O_CREAT | O_NOFOLLOW, &problem);
  // Whatever stands at the partial name and is no partial file of ours goes; the write starts afresh.
  if (opened.GetState() == DataFile::State::Refused && Files::Discard(temp, problem))
    opened = DataFile::Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, &problem);
  if (!opened.IsOpen()) {
    if (error) *error = "Cannot create file " + temp + ": " + problem;
    return false;
  }
  int fd = opened.Release();
  // Two writers appending to one partial file would interleave their bytes.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // temp_ is not set yet, so giving up here leaves the other writer's file in place.
    if (error) *error = "Another download is writing " + temp;
    ::close(fd);
    return false;
  }
  // Gives the length and also moves the offset there: with 5000 bytes held, Written() starts at
  // 5000 and the next byte is appended after them.
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) {
    if (error) *error = ErrnoText("Cannot read file");
    ::close(fd);
    return false;
  }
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
  // ftruncate does not move the offset; without the seek the next write would leave a gap of zeros
  // at the front.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    if (error) *error = ErrnoText("Cannot write file");
    Abort();
    return false;
  }
  written_ = 0;
  return true;
}

void AtomicFile::Keep() {
  if (!resumable_) {
    Abort();
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Must be cleared, or the destructor's Abort would unlink the file just kept. The close above
  // has released the lock, so another Resume can take it.
  temp_.clear();
  resumable_ = false;
}

// One write may take only part of the bytes: of 100 it may accept 60, and the loop goes on with
// the other 40. An error other than EINTR aborts the whole file, even a resumable partial one.
// Empty input succeeds without a call.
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
  // Reads errno for the message before Abort, whose unlink and close may change it.
  auto fail = [&](const char* what) {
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
  // The name may already belong to a new writer's partial file, which a later Abort would
  // otherwise unlink.
  temp_.clear();
  resumable_ = false;
  return true;
}

// Harmless to repeat: with temp_ empty and fd_ at -1 nothing is done. The destructor, Open and
// Resume rely on that.
void AtomicFile::Abort() {
  // Unlinked before the close, so no other writer can lock the name while it is still there.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.clear();
  resumable_ = false;
}

// bytes is replaced only on success. refusal is set for a refused kind of file or one over the
// limit, and stays untouched when the file is missing or a read fails, so the caller can tell
// these apart.
bool Files::ReadAllBytes(const std::string& path, std::string& bytes, long long maxBytes, std::string* refusal) {
  std::string problem;
  DataFile file = DataFile::Open(path, O_RDONLY, &problem);
  if (!file.IsOpen()) {
    if (refusal && file.GetState() == DataFile::State::Refused) *refusal = problem;
    return false;
  }
  auto tooLarge = [&] {
    if (refusal) *refusal = "larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  };
  if (file.Size() > maxBytes) return tooLarge();
  // Sized by what is read, not by what the file claims: it may grow or shrink meanwhile.
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    // Checked before appending: with a limit of 100 and 90 bytes held, 10 more pass and 11 do not.
    if (static_cast<long long>(out.size()) + n > maxBytes) return tooLarge();
    out.append(buffer, static_cast<size_t>(n));
  }
  bytes = std::move(out);
  return true;
}

std::string Files::Refusal(const std::string& path, FileUse use) {
  std::string problem;
  // Opened to read even for a write check: the check itself must not create or change anything.
  DataFile file = DataFile::Open(path, O_RDONLY, &problem);
  if (file.GetState() == DataFile::State::Refused) return problem;
  if (!file.IsOpen()) return {};
  struct stat st {};
  // DataFile::Open counts names only for writing, and this open was for reading, so the check is
  // repeated here.
  if (use == FileUse::Write && ::fstat(file.Fd(), &st) == 0 && st.st_nlink > 1)
    return "a file with " + std::to_string(st.st_nlink) + " names (hard links)";
  return {};
}

bool Files::Discard(const std::string& path, const std::string& why) {
  std::error_code ec;
  fs::remove_all(path, ec);
  // symlink_status looks at the name itself; exists(path) would follow a link and report a
  // dangling one as free.
  bool free = !fs::exists(fs::symlink_status(path, ec));
  Log::Warning("Refused file " + std::string(free ? "removed" : "left, it cannot be removed") + " (" + why +
               "): " + Log::Escape(path));
  return free;
}

std::string Files::Sha256(const std::string& path, long long maxBytes, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::string();
  };
  std::string problem;
  DataFile file = DataFile::Open(path, O_RDONLY, &problem);
  if (!file.IsOpen()) return fail("Cannot read " + path + ": " + problem);
  if (file.Size() > maxBytes)
    return fail("Cannot hash " + path + ": larger than " + std::to_string(maxBytes) + " bytes");
  // The smart pointer frees the context on each early return below.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return fail("Cannot start SHA-256");
  char buffer[64 * 1024];
  long long total = 0;
  for (;;) {
    ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ErrnoText("Cannot read file"));
    if (n == 0) break;
    total += n;
    // Repeats the limit on the bytes really read, as the file may have grown since its size was
    // taken.
    if (total > maxBytes) return fail("Cannot hash " + path + ": it grew past " + std::to_string(maxBytes) + " bytes");
    if (EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(n)) != 1) return fail("Cannot hash file");
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return fail("Cannot hash file");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xa7 becomes "a7", and the 32 bytes of a SHA-256 become 64
    // characters.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}
