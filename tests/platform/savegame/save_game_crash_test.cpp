// A writer killed with SIGKILL at a random moment must leave a record that is one of the versions
// it wrote, and never lose a save that had already returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/log.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "platform/savegame/temp_save_game.h"
#include "profile/data_player.h"

namespace {

// Every field follows from the version, so a mixed or torn record cannot pass for a real one.
// The skin list makes the record span several database pages.
DataPlayer Version(int v) {
  DataPlayer p;
  p.id = "id" + std::to_string(v);
  p.nickname = "Guess" + p.id;
  p.credits = v;
  p.premiumcredits = 2 * v;
  p.experience = v * 3;
  p.rank = v % 11;
  p.lang = v % 2 ? "Spanish" : "English";
  for (int i = 0; i < 20 + v % 20; ++i)
    p.skinsPurchased.push_back("skin_" + std::to_string(v) + "_" + std::string(200, 'k'));
  return p;
}

[[noreturn]] void Writer(const std::filesystem::path& file, int from, int ackFd) {
  Log::SetConsole(false);
  SqliteSaveGameStore store(file);
  for (int v = from + 1;; ++v) {
    if (!store.Save("brizolendat", Version(v))) _exit(3);
    if (write(ackFd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(4);
  }
}

TEST(SaveGameCrash, AKilledWriterLeavesOneOfItsVersionsAndEveryReturnedSave) {
  TempFolder folder;
  auto file = SqliteSaveGameStore::FileInFolder(folder.Path());
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> pauseMicros(0, 4000);
  int stored = 0;  // version on disk, as last read back

  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(file, stored, fds[1]);
    }
    close(fds[1]);
    int acked = stored;
    // Kill only once the writer is saving, somewhere inside its stream of saves.
    ASSERT_EQ(read(fds[0], &acked, sizeof acked), static_cast<ssize_t>(sizeof acked)) << "writer failed";
    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
    for (int v; read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v);) acked = v;
    close(fds[0]);

    LogCapture log;
    SqliteSaveGameStore store(file);
    auto loaded = store.Load<DataPlayer>("brizolendat");
    ASSERT_TRUE(loaded.has_value());
    int version = loaded->credits;
    EXPECT_EQ(*loaded, Version(version));
    // The save in flight may or may not have landed; every acknowledged one has.
    EXPECT_GE(version, acked);
    EXPECT_LE(version, acked + 1);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    stored = version;
  }
}

}  // namespace
