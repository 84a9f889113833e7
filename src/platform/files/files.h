#pragma once
// The app's folders and the few file operations it needs. Writes are atomic: a reader sees either the
// old file, no file, or the complete new bytes, never a half-written file. Every file of the data
// folder is opened through DataFile, so a FIFO, device or folder under one of its names can neither
// block the app nor be read as data, and a hard link cannot carry a write outside the folder.
#include <string>
#include <string_view>

// Whether a file is opened to be read or to be written in place.
enum class FileUse { Read, Write };

// One file of the data folder opened as what the app keeps there, a regular file. The open never
// waits (O_NONBLOCK: a FIFO or device opens at once and is then refused), anything but a regular
// file is refused, and so is a file opened for writing that has another name. Closed when destroyed.
class DataFile {
 public:
  enum class State { Open, Missing, Refused, Failed };
  // flags as for open(2) (O_RDONLY, or O_WRONLY with O_CREAT, O_EXCL, O_NOFOLLOW...); problem says
  // why the file is not open.
  static DataFile Open(const std::string& path, int flags, std::string* problem = nullptr);

  DataFile() = default;
  ~DataFile();
  DataFile(DataFile&& o) noexcept;
  DataFile& operator=(DataFile&& o) noexcept;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  State GetState() const { return state_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  long long Size() const { return size_; }
  // The descriptor, now the caller's to close.
  int Release();

 private:
  int fd_ = -1;
  State state_ = State::Missing;
  long long size_ = 0;
};

class Files {
 public:
  // The writable data folder that survives restarts (set by the app from --data-dir or the default).
  static std::string DataFolder();
  static void SetDataFolder(std::string path);
  // $XDG_DATA_HOME/quimbaro, else ~/.local/share/quimbaro, else ./quimbaro-data.
  static std::string DefaultDataFolder();

  static bool Exists(const std::string& path);
  // Creates the folder and any missing parents; true when it exists afterwards.
  static bool CreateDirectory(const std::string& path);
  // Writes bytes to a temporary file next to path, flushes it to disk and renames it over path.
  // On failure nothing is left behind and error (when given) says why.
  static bool WriteAllBytes(const std::string& path, std::string_view bytes, std::string* error = nullptr);
  // What ReadAllBytes takes when nothing else is said: the small records the app keeps.
  static constexpr long long kReadLimit = 1LL << 20;
  // False when the file is missing, cannot be read, is no regular file or holds more than maxBytes;
  // in the last two cases refusal (when given) says why, and the caller treats it as damaged.
  static bool ReadAllBytes(const std::string& path, std::string& bytes, long long maxBytes = kReadLimit,
                           std::string* refusal = nullptr);
  // Why what stands at path is not a file the app may use that way (a folder, FIFO, device or
  // socket, or for writing one with other names); empty when it is one, or when nothing is there.
  static std::string Refusal(const std::string& path, FileUse use);
  // Removes a refused file (a folder with what it holds) with one log line; true when the name is
  // free afterwards.
  static bool Discard(const std::string& path, const std::string& why);
  // Lower-case hex SHA-256 of a regular file of at most maxBytes; empty on failure, with error.
  static std::string Sha256(const std::string& path, long long maxBytes, std::string* error = nullptr);
  // Temporary files made by WriteAllBytes and AtomicFile end with this; such a name is never a
  // finished file.
  static constexpr std::string_view kTemporarySuffix = ".partial";
  // What a resumable download keeps beside its partial file; never a finished file either.
  static constexpr std::string_view kResumeInfoSuffix = ".partial.info";
  // True for the names above.
  static bool IsTemporaryName(std::string_view name);
  // Bytes of a file, or -1 when it cannot be read.
  static long long Size(const std::string& path);
  // Free bytes for this process on the disk that holds path (or its nearest existing folder); -1
  // when unknown.
  static long long FreeSpace(const std::string& path);
};

// A file written as its bytes arrive and put in place in one step: the bytes go to a temporary file
// beside the path, which Commit flushes to disk and renames over the path. Abandoned (or destroyed)
// before Commit, it leaves nothing behind. One thread at a time.
// A resumable write instead uses the one temporary name "<path>.partial", which it may keep for a
// later write of the same path to continue; one writer holds it at a time.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { Abort(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open(const std::string& path, std::string* error = nullptr);
  // Opens "<path>.partial" to continue it after what it holds (Written()), or starts it. False
  // when it cannot be opened or another writer holds it.
  bool Resume(const std::string& path, std::string* error = nullptr);
  // Drops what the temporary file holds: the next byte written is its first.
  bool Restart(std::string* error = nullptr);
  // Closes the file; a resumable one stays on disk for a later Resume, any other is removed.
  void Keep();
  const std::string& TemporaryPath() const { return temp_; }
  bool Write(std::string_view bytes, std::string* error = nullptr);
  bool Commit(std::string* error = nullptr);
  void Abort();
  bool IsOpen() const { return fd_ >= 0; }
  long long Written() const { return written_; }

 private:
  int fd_ = -1;
  bool resumable_ = false;
  std::string path_, temp_;
  long long written_ = 0;
};
