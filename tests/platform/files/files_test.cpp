/*
 * Tests writing, reading and folder handling on a real temporary folder that the fixture creates
 * and removes around each test. Listing that folder after a write shows whether a temporary file
 * was left behind.
 */
#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
class FilesTest : public testing::Test {
 protected:
  // The process id keeps test programs running at the same time out of each other's folder.
  FilesTest() : dir(fs::temp_directory_path() / ("qb_files_" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~FilesTest() override { fs::remove_all(dir); }
  // Not recursive, and the order is unspecified, so it is compared only with one-element lists.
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
  // The parent folder does not exist, and writing does not create it.
  EXPECT_FALSE(Files::WriteAllBytes((dir / "missing" / "clip.mp4").string(), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Files::WriteAllBytes((dir / "sub/").string(), "x"));
  // A folder standing where the file should go: the rename fails and the temporary file is removed.
  fs::create_directories(dir / "taken" / "inner");
  // "taken" is a folder with something in it, so no file can be renamed over it.
  EXPECT_FALSE(Files::WriteAllBytes((dir / "taken").string(), "x", &error));
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
}

TEST_F(FilesTest, FoldersAreAbsoluteAndDefaultUnderXdg) {
  std::string before = Files::DataFolder();
  // The trailing slash has to be dropped, otherwise filename() below would be empty instead of
  // "data".
  Files::SetDataFolder("relative/data/");
  EXPECT_TRUE(fs::path(Files::DataFolder()).is_absolute());
  EXPECT_EQ(fs::path(Files::DataFolder()).filename(), "data");
  Files::SetDataFolder(before);
  ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(Files::DefaultDataFolder(), "/tmp/xdg/quimbaro");
  ::unsetenv("XDG_DATA_HOME");
  // Creates the missing parent "a" as well.
  EXPECT_TRUE(Files::CreateDirectory((dir / "a" / "b").string()));
  EXPECT_TRUE(Files::Exists((dir / "a" / "b").string()));
  EXPECT_FALSE(Files::Exists(""));
}
}  // namespace
