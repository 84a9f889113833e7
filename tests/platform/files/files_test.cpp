/*
 * Exercises the file layer on real files in a scratch folder: replacing a file whole, cleaning up
 * after a failed write, the data folder setting, and refusing whatever is not a plain file. The
 * fixture makes the folder before a test body and removes it afterwards; the tests act through
 * Files and then list or read the folder to see what is left. The data folder setting and the
 * environment outlive a fixture, so the test that changes them undoes it.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
class FilesTest : public testing::Test {
 protected:
  // The process id keeps test processes running side by side apart; tests within one process use
  // the same name one after another.
  FilesTest() : dir(fs::temp_directory_path() / ("qb_files_" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~FilesTest() override { fs::remove_all(dir); }
  // Lists one level only, in the unspecified order of directory_iterator, so comparing the result
  // with a list is dependable only where one entry is expected.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path dir;
};

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  std::string path = (dir / "clip.mp4").string();
  ASSERT_TRUE(Files::WriteAllBytes(path, "first"));
  ASSERT_TRUE(Files::WriteAllBytes(path, "second, longer"));
  std::string bytes;
  ASSERT_TRUE(Files::ReadAllBytes(path, bytes));
  EXPECT_EQ(bytes, "second, longer");
  EXPECT_EQ(Names(), std::vector<std::string>{"clip.mp4"});
}

TEST_F(FilesTest, AFailedWriteLeavesNothing) {
  std::string error;
  EXPECT_FALSE(Files::WriteAllBytes((dir / "missing" / "clip.mp4").string(), "x", &error));
  EXPECT_FALSE(error.empty());
  // The trailing slash leaves no file name to write to; the call also shows that the error
  // argument may be left out.
  EXPECT_FALSE(Files::WriteAllBytes((dir / "sub/").string(), "x"));
  // A folder standing where the file should go: the rename fails and the temporary file is removed.
  fs::create_directories(dir / "taken" / "inner");
  EXPECT_FALSE(Files::WriteAllBytes((dir / "taken").string(), "x", &error));
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
}

TEST_F(FilesTest, FoldersAreAbsoluteAndDefaultUnderXdg) {
  std::string before = Files::DataFolder();
  Files::SetDataFolder("relative/data/");
  EXPECT_TRUE(fs::path(Files::DataFolder()).is_absolute());
  // filename() of a path ending in a slash is empty, so getting "data" also proves that the
  // trailing slash was dropped.
  EXPECT_EQ(fs::path(Files::DataFolder()).filename(), "data");
  Files::SetDataFolder(before);
  ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(Files::DefaultDataFolder(), "/tmp/xdg/quimbaro");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(Files::CreateDirectory((dir / "a" / "b").string()));
  EXPECT_TRUE(Files::Exists((dir / "a" / "b").string()));
  EXPECT_FALSE(Files::Exists(""));
}
// Every name the app opens in its data folder may hold something else than the file it left.
TEST_F(FilesTest, OnlyRegularFilesAreOpenedAndNoneWithAnotherNameToBeWritten) {
  std::ofstream(dir / "plain") << "bytes";
  std::ofstream(dir / "elsewhere") << "another file's bytes";
  fs::create_directories(dir / "folder" / "inner");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  // Gives the bytes of "elsewhere" a second name: reading "linked" does no harm, but writing to it
  // would change the other file.
  fs::create_hard_link(dir / "elsewhere", dir / "linked");
  fs::create_symlink(dir / "fifo", dir / "to-fifo");
  struct Case {
    const char* name;
    bool readable, writable;
  } cases[] = {
      {"plain", true, true},   {"folder", false, false},  {"fifo", false, false},
      {"linked", true, false}, {"to-fifo", false, false}, {"missing", false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = (dir / c.name).string();
    std::string bytes, refusal;
    bool read = Files::ReadAllBytes(path, bytes, Files::kReadLimit, &refusal);
    EXPECT_EQ(read, c.readable);
    // A missing file fails to read without a refusal, so callers can tell "not there" from "there,
    // but not to be opened".
    EXPECT_EQ(refusal.empty(), c.readable || std::string(c.name) == "missing") << refusal;
    EXPECT_EQ(Files::Refusal(path, FileUse::Read).empty(), c.readable || std::string(c.name) == "missing");
    EXPECT_EQ(Files::Refusal(path, FileUse::Write).empty(), c.writable);
    // Opened to be written, a FIFO without a reader would block for ever.
    DataFile file = DataFile::Open(path, O_WRONLY | O_APPEND);
    // "missing" may be written, yet does not open here, because the flags lack O_CREAT.
    EXPECT_EQ(file.IsOpen(), c.writable && std::string(c.name) != "missing");
  }
  EXPECT_TRUE(Files::Discard((dir / "folder").string(), "a folder"));
  EXPECT_FALSE(fs::exists(dir / "folder"));

  std::string bytes, refusal;
  // "plain" holds 5 bytes, one more than the limit of 4.
  EXPECT_FALSE(Files::ReadAllBytes((dir / "plain").string(), bytes, 4, &refusal)) << "larger than its limit";
  EXPECT_NE(refusal.find("larger"), std::string::npos);
  EXPECT_EQ(Files::Sha256((dir / "plain").string(), 100),
            "277089d91c0bdf4f2e6862ba7e4a07605119431f5d13f726dd352b06f1b206a9");
  EXPECT_EQ(Files::Sha256((dir / "fifo").string(), 100), "");
  EXPECT_EQ(Files::Sha256((dir / "plain").string(), 4), "") << "larger than its limit";
}
}  // namespace
