// A FIFO, a folder or a hard link where the database or its journal should be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "engine/log.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "platform/savegame/temp_save_game.h"

namespace fs = std::filesystem;

namespace {
using Bytes = ISaveGameStore::Bytes;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens the store on a thread, so that an open that blocks fails the test instead of hanging it;
// then saves one more record.
bool OpenAndSave(const fs::path& file, const std::string& id, Bytes* earlier) {
  auto done = std::make_shared<std::promise<bool>>();
  auto result = done->get_future();
  std::thread([done, file, id, earlier] {
    bool saved;
    {
      SqliteSaveGameStore store(file);
      if (auto bytes = store.Read("kept")) *earlier = *bytes;
      saved = store.IsOpen() && store.Write(id, Bytes{1, 2, 3});
    }  // closed: the journal is written back into the database
    done->set_value(saved);
  }).detach();
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "opening the save-game store is blocked";
    return false;
  }
  return result.get();
}

TEST(SqliteSaveGameStore, SpecialFilesAtItsNamesNeitherBlockNorCarryTheSavesElsewhere) {
  struct Case {
    const char* name;
    const char* suffix;
    char kind;          // f FIFO, d folder, l hard link to a file outside
    bool keepsProfile;  // the saved record is still there afterwards
  } cases[] = {
      {"FIFO at the database", "", 'f', false},     {"folder at the database", "", 'd', false},
      {"linked database", "", 'l', true},           {"FIFO at the journal", "-wal", 'f', true},
      {"folder at the journal", "-wal", 'd', true}, {"FIFO at the index", "-shm", 'f', true},
      {"folder at the index", "-shm", 'd', true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::create_directories(folder.Path() / "data");
    const fs::path file = SqliteSaveGameStore::FileInFolder(folder.Path() / "data");
    const fs::path target = file.string() + c.suffix, outside = folder.Path() / "elsewhere.sqlite";
    if (c.keepsProfile) SqliteSaveGameStore(file).Write("kept", Bytes{7});
    if (c.kind == 'f') {
      ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    }
    if (c.kind == 'd') fs::create_directories(target / "inner");
    if (c.kind == 'l') fs::create_hard_link(file, outside);
    const std::string outsideBefore = c.kind == 'l' ? ReadFile(outside) : "";
    Bytes earlier;
    EXPECT_TRUE(OpenAndSave(file, "fresh", &earlier));
    EXPECT_EQ(earlier, c.keepsProfile ? Bytes{7} : Bytes{});
    EXPECT_EQ(SqliteSaveGameStore(file).Read("fresh"), Bytes({1, 2, 3}));
    if (c.kind == 'l') {
      EXPECT_EQ(ReadFile(outside), outsideBefore) << "nothing is saved into the other file";
    }
  }
}
}  // namespace
