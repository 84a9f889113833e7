// The app on a real full disk (a small tmpfs of the test's own) and on a profile it may not read:
// the player's own profile or none, told once in Spanish, never a blank one passed off as theirs,
// and what was earned stored once there is room again.
#include <sys/stat.h>
#include <unistd.h>

#include "app/renderer.h"
#include "app/sdl_session.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/object.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "profile/data_player.h"
#include "support/small_disk.h"

namespace {

constexpr const char* kNoSpace = "No queda sitio: lo que hagas ahora no se guardará";

// One start of the app on `dataDir`, with a window of its own for the toasts.
struct AppRun {
  explicit AppRun(const std::filesystem::path& dataDir)
      : backends(MakeHeadlessBackends(dataDir)), renderer(session.renderer()), driver(rt.engine, [this] {
          rt.Step();
          renderer.Draw(rt.engine);
        }) {
    RegisterAllComponents();
  }
  ~AppRun() {
    rt.engine.LoadSceneNow("1-splash-screen");
    for (Component* c : rt.engine.AllComponents()) Object::Destroy(&c->object());
    rt.Step();
    MainQueue::Clear();
  }
  std::string Run(const std::string& script) { return RunScript(driver, script, "full disk"); }

  std::unique_ptr<Backends> backends;
  SdlSession session;
  Renderer renderer;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
};

int StoredCredits(const std::filesystem::path& dataDir) {
  SqliteSaveGameStore store(SqliteSaveGameStore::FileInFolder(dataDir));
  auto player = store.Load<DataPlayer>("brizolendat");
  return player ? player->credits : -1;
}

TEST(FullDiskApp, TheProfileIsThePlayersOwnTheyAreToldOnceAndWhatTheyEarnLandsWhenThereIsRoom) {
  SmallDisk disk("8m");
  if (!disk.Ready()) GTEST_SKIP() << "no full disk to try: " << disk.Why();
  const auto dataDir = disk.Path() / "data";
  LogCapture log;
  {
    AppRun first(dataDir);
    first.Run(std::string(kPastFirstStart) + "call @PanelDebug.AddCredits\ncall @PanelDebug.AddCredits\n" +
              "call @GameDataManager.Save\nframes 2\n");
    EXPECT_EQ(first.renderer.CurrentToast(), "");
    // The disk fills during the session: the next save is kept in memory and the player is told.
    disk.Fill();
    first.Run("call @PanelDebug.AddCredits\ncall @GameDataManager.Save\nframes 2\n");
    EXPECT_EQ(first.renderer.CurrentToast(), kNoSpace);
    EXPECT_EQ(log.Count("could not save 'brizolendat'"), 1);
  }
  EXPECT_EQ(StoredCredits(dataDir), 20) << "the last save that found room";

  // Started on the full disk: the player's profile, not a first start's questions.
  {
    AppRun second(dataDir);
    EXPECT_EQ(second.Run("scene 3-mainmenu-screen\nframes 2\nprint @GameDataManager.dataPlayer.credits\n"
                         "print @UiConsentDialog.showing\nprint @GameDataManager.dataGame.isTutorialCompleted\n"
                         "print @GameDataManager.profileUnreadable\n"),
              "@GameDataManager.dataPlayer.credits=20\n@UiConsentDialog.showing=false\n"
              "@GameDataManager.dataGame.isTutorialCompleted=true\n@GameDataManager.profileUnreadable=false\n");
    EXPECT_EQ(second.renderer.CurrentToast(), kNoSpace);
    second.Run("call @PanelDebug.AddCredits\ncall @GameDataManager.Save\nframes 2\n");
    EXPECT_EQ(second.Run("print @GameDataManager.dataPlayer.credits\n"), "@GameDataManager.dataPlayer.credits=30\n");
    // Room again: stored within a few seconds, without another save.
    disk.Free();
    second.Run("wait " + std::to_string(SqliteSaveGameStore::kRetrySeconds + 1) + "\n");
    EXPECT_EQ(log.Count("saves again"), 1);
  }
  EXPECT_EQ(StoredCredits(dataDir), 30);
}

// A profile another user left (root's, or one this user may not read): not a new player.
TEST(UnreadableProfileApp, IsNotANewPlayerIsToldAndIsLeftAsItWas) {
  TempDir temp;
  const auto dataDir = temp.path() / "data";
  {
    SqliteSaveGameStore store(SqliteSaveGameStore::FileInFolder(dataDir));
    DataPlayer player;
    player.credits = 40;
    ASSERT_TRUE(store.Save("brizolendat", player));
    ASSERT_TRUE(store.Save("setdat", nlohmann::json{{"isTutorialCompleted", true}}));
  }
  const auto file = SqliteSaveGameStore::FileInFolder(dataDir);
  const bool root = geteuid() == 0;
  // Root reads everything: the app runs as an ordinary user then.
  chmod(file.c_str(), root ? 0600 : 0);
  std::string as = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  std::string script =
      temp.Write("s.txt",
                 "scene 3-mainmenu-screen\nframes 2\nprint @GameDataManager.profileUnreadable\n"
                 "print @UiConsentDialog.showing\nprint @GameDataManager.dataGame.isTutorialCompleted\n"
                 "call @PanelDebug.AddCredits\ncall @GameDataManager.Save\n");
  chmod(temp.path().c_str(), 0755);
  chmod(script.c_str(), 0644);
  auto r = RunBinary("--headless --data-dir " + dataDir.string() + " --script " + script,
                     "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + as);
  if (!root) chmod(file.c_str(), 0600);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("@GameDataManager.profileUnreadable=true\n@UiConsentDialog.showing=false\n"
                          "@GameDataManager.dataGame.isTutorialCompleted=true\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("was not saved over them"), std::string::npos) << r.output;
  EXPECT_EQ(StoredCredits(dataDir), 40) << "never written over";
}

}  // namespace
