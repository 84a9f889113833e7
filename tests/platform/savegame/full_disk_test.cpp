// The save-game store on a real full disk (a small tmpfs) and on a database it may not read: what
// cannot be stored is kept, read back and stored once there is room; the player is told once; and
// records that cannot be read are never written over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/log.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "platform/savegame/temp_save_game.h"
#include "support/small_disk.h"

namespace {

using Health = ISaveGameStore::Health;

struct Record {
  int credits = 0;
  std::string padding;  // bigger than what a full disk has room for
  bool operator==(const Record&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Record, credits, padding)

Record Credits(int credits) { return {credits, std::string(64 * 1024, 'p')}; }

class FullDisk : public testing::Test {
 protected:
  void SetUp() override {
    if (!disk.Ready()) GTEST_SKIP() << "no full disk to try: " << disk.Why();
  }
  std::filesystem::path File() const { return SqliteSaveGameStore::FileInFolder(disk.Path() / "data"); }
  // Where the player is told.
  std::vector<std::string> told;
  void Listen(SqliteSaveGameStore& store) {
    store.SetNotice([this](const std::string& text) { told.push_back(text); });
  }

  SmallDisk disk;
};

TEST_F(FullDisk, ASaveThatFindsNoRoomIsKeptReadBackToldOnceAndStoredWhenThereIsRoomAgain) {
  {
    SqliteSaveGameStore store(File());
    Listen(store);
    ASSERT_TRUE(store.Save("brizolendat", Credits(10)));
    disk.Fill();
    LogCapture log;
    EXPECT_FALSE(store.Save("brizolendat", Credits(40)));
    EXPECT_FALSE(store.Save("setdat", Credits(1)));
    EXPECT_EQ(store.health(), Health::NotSaving);
    EXPECT_EQ(told, std::vector<std::string>{"No queda sitio: lo que hagas ahora no se guardará"});
    EXPECT_EQ(log.Count("could not save"), 1) << "one line for the outage";
    // What the app holds is what it reads back, not the older stored one.
    EXPECT_EQ(store.Load<Record>("brizolendat"), Credits(40));
    EXPECT_FALSE(store.RetryPending()) << "still no room";

    disk.Free();
    EXPECT_TRUE(store.RetryPending());
    EXPECT_EQ(store.health(), Health::Saving);
    EXPECT_EQ(log.Count("saves again"), 1);
  }
  SqliteSaveGameStore next(File());
  EXPECT_EQ(next.Load<Record>("brizolendat"), Credits(40));
  EXPECT_EQ(next.Load<Record>("setdat"), Credits(1));
}

TEST_F(FullDisk, AtStartTheStoredRecordsAreReadAndWhatIsSavedWaitsForRoom) {
  { ASSERT_TRUE(SqliteSaveGameStore(File()).Save("brizolendat", Credits(40))); }
  disk.Fill();
  {
    LogCapture log;
    SqliteSaveGameStore store(File());
    // Retried from the main loop, on a clock of the test's own.
    double now = 100;
    store.ServeFromMainLoop([&] { return now; });
    ASSERT_TRUE(store.IsOpen()) << "the database cannot make its shared index here, yet it can be read";
    EXPECT_EQ(store.Load<Record>("brizolendat"), Credits(40)) << "the player's own profile, not a blank one";
    // Told as soon as there is somewhere to tell it.
    Listen(store);
    EXPECT_EQ(told, std::vector<std::string>{"No queda sitio: lo que hagas ahora no se guardará"});
    EXPECT_FALSE(store.Save("brizolendat", Credits(50)));
    EXPECT_EQ(told.size(), 1u);
    disk.Free();
    store.Poll();
    EXPECT_EQ(store.health(), Health::NotSaving) << "not before the wait is over";
    now += SqliteSaveGameStore::kRetrySeconds;
    store.Poll();
    EXPECT_EQ(store.health(), Health::Saving);
  }
  EXPECT_EQ(SqliteSaveGameStore(File()).Load<Record>("brizolendat"), Credits(50));
}

TEST_F(FullDisk, AFirstStartOnAFullDiskIsANewPlayerWhoseSavesLandOnceThereIsRoom) {
  disk.Fill();
  {
    SqliteSaveGameStore store(File());
    Listen(store);
    EXPECT_EQ(store.health(), Health::NotSaving) << "nothing stored yet: a new player, not an unreadable one";
    EXPECT_EQ(told, std::vector<std::string>{"No queda sitio: lo que hagas ahora no se guardará"});
    EXPECT_FALSE(store.Load<Record>("brizolendat").has_value());
    EXPECT_FALSE(store.Save("brizolendat", Credits(5)));
    EXPECT_EQ(store.Load<Record>("brizolendat"), Credits(5));
    disk.Free();
    EXPECT_TRUE(store.RetryPending());
  }
  EXPECT_EQ(SqliteSaveGameStore(File()).Load<Record>("brizolendat"), Credits(5));
}

// A database the app may not read (left by another user): not a new player's empty store.
TEST(UnreadableSaveGame, IsNeverWrittenOverAndThePlayerIsToldSo) {
  TempFolder folder;
  auto file = SqliteSaveGameStore::FileInFolder(folder.Path());
  { ASSERT_TRUE(SqliteSaveGameStore(file).Save("brizolendat", Credits(40))); }
  const bool root = geteuid() == 0;
  if (!root) chmod(file.c_str(), 0);
  // Root reads everything: the store is opened by a child that has dropped to an ordinary user.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetConsole(false);
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    SqliteSaveGameStore store(file);
    std::string told;
    store.SetNotice([&](const std::string& text) { told = text; });
    if (store.health() != Health::Unreadable) _exit(11);
    if (told != "No se puede leer tu perfil: lo que hagas ahora no se guardará") _exit(12);
    if (store.Save("brizolendat", Credits(0)) || store.Delete("brizolendat")) _exit(13);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop to another user, 11: not unreadable, 12: not told, "
                                       "13: written over";
  if (!root) chmod(file.c_str(), 0600);
  EXPECT_EQ(SqliteSaveGameStore(file).Load<Record>("brizolendat"), Credits(40));
}

}  // namespace
