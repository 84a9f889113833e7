#pragma once
// A real small filesystem for tests that need a full disk: a tmpfs mounted in a mount namespace of
// the test process's own, so it is gone with the process however the test ends. Needs the right to
// mount (root here); otherwise Ready() is false and Why() says why, for the test to skip.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size = "2m") {
    if (unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("cannot make a mount namespace of its own: ") + std::strerror(errno);
      return;
    }
    // Mounts made here must not reach the rest of the machine.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("cannot make the mounts private: ") + std::strerror(errno);
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "quimbaro-disk-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      why_ = "cannot make a folder to mount on";
      return;
    }
    path_ = pattern;
    std::string options = "size=" + size + ",mode=0755";
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove(path_, ec);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Ready() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::filesystem::path& Path() const { return path_; }

  // Writes a filler file until the disk has no room left.
  void Fill() {
    int fd = open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // Whatever room is left is smaller than a block: take it too.
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }
  void Free() {
    std::error_code ec;
    std::filesystem::remove(path_ / "filler", ec);
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};
