// The log file of a windowed game: every line byte for byte, kept small by rotation, never written
// through a link; and a windowed run's terminal that shows only what went wrong unless --verbose.
#include "app/log_file.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app_fixture.h"

namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogFile, KeepsEveryLineAsLoggedAndRotatesPastItsLimit) {
  TempDir dir;
  const auto folder = dir.path() / "state" / "quimbaro";
  {
    LogFile log;
    std::string why;
    ASSERT_TRUE(log.Open(folder, &why, 200)) << why;
    log.Write("Buscasdtes QV24451MR3 y te dio este QVSITU0007");
    log.Write("Countdown: 6");
    EXPECT_EQ(ReadText(log.path()), "Buscasdtes QV24451MR3 y te dio este QVSITU0007\nCountdown: 6\n");
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    for (int i = 0; i < 40; ++i) log.Write("Seeking");
  }
  EXPECT_LE(std::filesystem::file_size(folder / "quimbaro.log"), 200u);
  EXPECT_LE(std::filesystem::file_size(folder / "quimbaro.log.1"), 208u);
  EXPECT_FALSE(std::filesystem::exists(folder / "quimbaro.log.2")) << "one file before, no more";
  // The next start adds to it, and rotates first if it is already too big.
  LogFile again;
  std::string why;
  ASSERT_TRUE(again.Open(folder, &why, 50)) << why;
  again.Write("Dice Enter");
  EXPECT_EQ(ReadText(folder / "quimbaro.log"), "Dice Enter\n");
}

TEST(LogFile, RefusesALinkInThePlaceOfItsFileAndFindsTheStateFolder) {
  TempDir dir;
  const auto target = dir.path() / "elsewhere.txt";
  std::ofstream(target) << "keep\n";
  std::filesystem::create_directories(dir.path() / "q");
  std::filesystem::create_symlink(target, dir.path() / "q" / "quimbaro.log");
  LogFile log;
  std::string why;
  EXPECT_FALSE(log.Open(dir.path() / "q", &why));
  EXPECT_NE(why.find("quimbaro.log"), std::string::npos) << why;
  EXPECT_EQ(ReadText(target), "keep\n");

  const std::string state = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_STATE_HOME", "/var/tmp/state", 1);
  setenv("HOME", "/home/ana", 1);
  EXPECT_EQ(LogFile::DefaultFolder(), "/var/tmp/state/quimbaro");
  setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored, as XDG says
  EXPECT_EQ(LogFile::DefaultFolder(), "/home/ana/.local/state/quimbaro");
  state.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", state.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
}

// A windowed game on the game screen under Xvfb: its info lines are in the file, not on the
// terminal, which shows the warning; --verbose prints them too.
TEST(AppBinary, AWindowedRunKeepsItsTerminalForWhatWentWrongAndItsWholeLogInTheStateFolder) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "quiet");
    TempDir dir;
    const auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    const std::string command =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_STATE_HOME=" +
        (dir.path() / "state").string() + " xvfb-run -a -s '-screen 0 1280x720x24' " + QB_APP_BINARY + " --data-dir " +
        (dir.path() / "data").string() + " --camera /dev/video99 --scene 2-MainGameScreen" + " --screenshot " +
        (dir.path() / "shot.png").string() + (verbose ? " --verbose" : "") + " > " + out.string() + " 2> " +
        err.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(err);
    const std::string file = ReadText(dir.path() / "state/quimbaro/quimbaro.log");
    EXPECT_NE(file.find("No scan running\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Camera: "), std::string::npos) << file;
    EXPECT_NE(ReadText(err).find("Camera: "), std::string::npos) << "a warning reaches the terminal";
    EXPECT_EQ(ReadText(out).find("No scan running") != std::string::npos, verbose) << ReadText(out);
  }
}

}  // namespace
