// The video prefabs in a scene like the main game screen: they build, and a challenge found by the
// scanner reaches the video screen and plays through the cache.
#include "catalogue/components.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/random.h"
#include "engine/scene_builder.h"
#include "platform/content/httplib/embedded_store.h"
#include "platform/content/store_address.h"
#include "scanning/components.h"
#include "scanning/ui_qr_manager.h"
#include "services/components.h"
#include "toolkit/click_area.h"
#include "toolkit/components.h"
#include "toolkit/label.h"
void RegisterUiComponents();  // the ui folder has no header for it
#include "toolkit/show_hide.h"
#include "ui/ui_navigation_controller.h"
#include "video/components.h"
#include "video/media_player.h"
#include "video/new_video_manager.h"
#include "video/video_fixture.h"
#include "video/video_player_manager.h"

namespace {
// Templates is inactive, so its panels serve only as patterns that the navigation controller
// refers to by path. The scanner gets a ShowHide of its own here, which ScanTyped uses to bring it
// back.
const char* kScene = R"({"objects": [
  {"prefab": "scanner_catalogue"},
  {"name": "Templates", "active": false, "children": [
    {"name": "PanelRoot", "components": [{"type": "Panel"}]},
    {"prefab": "video_game_selection"},
    {"prefab": "video_instructions"}
  ]},
  {"name": "Canvas", "components": [
    {"type": "Canvas"},
    {"type": "UINavigationController", "rootPanelName": "PanelRoot",
     "panelTemplates": ["@Templates/PanelRoot", "@Templates/PanelGames", "@Templates/PanelInstructions"]}
  ], "children": [{"prefab": "video_screen"}, {"prefab": "scanner_qr", "components": [{"type": "ShowHide"}]}]}
]})";

// Runs the prefabs with an embedded store that serves the packaged videos. The component types are
// registered in the constructor, before Load builds a scene that names them. The runtime is
// declared after the store, so it is destroyed first, while the store still exists.
class VideoFlowTest : public VideoFixture {
 protected:
  VideoFlowTest() {
    RegisterToolkitComponents();
    RegisterUiComponents();
    RegisterCatalogueComponents();
    RegisterScanningComponents();
    RegisterServicesComponents();
    RegisterVideoComponents();
    EXPECT_TRUE(store.Start(std::string(QB_ASSETS_DIR) + "/videos"));
    SetContentStoreAddress(store.Address());
  }
  // Writes the scene to the test's data folder, because the description is read from a file, then
  // steps once before looking up the objects. It must run first in a test: nav and screen are null
  // until then.
  void Load() {
    fs::path file = data / "scene.json";
    std::ofstream(file) << kScene;
    std::string error;
    auto description = SceneBuilder::ReadDescription(file, &error);
    ASSERT_TRUE(description) << error;
    ASSERT_TRUE(rt.engine.LoadSceneFromDescription(*description, "2-MainGameScreen"));
    rt.Step();
    nav = rt.engine.FindComponent<UINavigationController>();
    screen = VideoPlayerManager::Instance();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(nav, nullptr);
  }
  Object* Scanner() { return rt.engine.Find("Canvas/QRScannerPanel"); }
  // Types a box code into the scanner screen and searches it, as a player would.
  void ScanTyped(const std::string& code) {
    // A found challenge hides the scanner, so it is shown again before each code is typed.
    Scanner()->GetComponent<ShowHide>()->Show();
    rt.Step();
    auto* scanner = rt.engine.FindComponent<UiQRManager>();
    ASSERT_NE(scanner, nullptr);
    scanner->codeparsed->SetText(code);
    scanner->SearchCodeSerial();
  }
  EmbeddedContentStore store;
  TestRuntime rt;
  UINavigationController* nav = nullptr;
  VideoPlayerManager* screen = nullptr;
};

TEST_F(VideoFlowTest, AScannedChallengePlaysThroughTheCacheAndComesFromItTheSecondTime) {
  Load();
  Random::Seed(7);  // the same draw both times: the second scan finds the same challenge
  ScanTyped("qv24451mr3");
  // The box code leads to ids that begin with QVSITU00, so the check holds whichever challenge of
  // the box was drawn.
  EXPECT_EQ(screen->codeQR.id.substr(0, 8), "QVSITU00");
  EXPECT_EQ(screen->namechallenge->text, screen->codeQR.name);
  // The loader shows over the hidden scanner, fades out and the video plays from its stored copy.
  ASSERT_TRUE(rt.StepUntil([&] { return screen->ctrl_videoplayer->GetCurrentState() == VideoState::Playing; }));
  EXPECT_FALSE(Scanner()->activeSelf());
  // Every challenge has its own video, named by its id in lower case.
  std::string file = "qvsitu" + screen->codeQR.id.substr(6);
  std::string cached = (Cache() / ("challenges%2F" + file + ".mp4?v=1")).string();
  // The player gets the local file, whose name is the last address segment with its %2F and query
  // kept, as rule B makes it.
  EXPECT_EQ(screen->ctrl_videoplayer->m_strFileName, "file://" + cached);
  EXPECT_TRUE(fs::exists(cached));
  EXPECT_EQ(log.Count("Store GET /challenges%2F" + file + ".mp4?v=***"), 1);

  Random::Seed(7);
  // The same code in capitals must find the same box. With the seed set again it also draws the
  // same challenge, so its video is already stored.
  ScanTyped("QV24451MR3");
  // The player may still be in the Playing state from the first scan, so the wait for the scanner
  // to be hidden comes first; the state alone could be met too early.
  ASSERT_TRUE(rt.StepUntil([&] { return !Scanner()->activeSelf(); }));
  ASSERT_TRUE(rt.StepUntil([&] { return screen->ctrl_videoplayer->GetCurrentState() == VideoState::Playing; }));
  // Still one request over both scans: the second video came from the cache.
  EXPECT_EQ(store.RequestCount(), 1);
}

TEST_F(VideoFlowTest, GameSelectionAndInstructionPanelsPlay) {
  Load();
  nav->PushPanel("PanelGames");
  rt.Step();
  Object* button = nav->topPanel()->FindChild("Box2/dame3");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(ClickObject(*button));
  rt.Step();
  // Choosing a game also closes the selection panel, which leaves the root panel on top.
  EXPECT_EQ(nav->topPanel()->name, "PanelRoot");
  EXPECT_EQ(screen->typevideocall, "dame3");
  EXPECT_EQ(screen->codeQR.id.substr(0, 8), "QVCATE00");
  // The dame3 layout has no dice button.
  EXPECT_FALSE(screen->btn_dice->activeSelf());
  ASSERT_TRUE(rt.StepUntil([&] { return screen->ctrl_videoplayer->GetCurrentState() == VideoState::Playing; }));

  nav->PushPanel("PanelInstructions");
  rt.Step();
  auto* surface = rt.engine.FindComponent<NewVideoManager>();
  ASSERT_NE(surface, nullptr);
  surface->DownloadStream("instructions%2Finstrucciones-silaba.mp4?v=1");
  ASSERT_TRUE(rt.StepUntil([&] { return log.Contains("Is done and playing file://"); }));
  surface->DownloadStream("instructions%2Finstrucciones-silaba.mp4?v=1");
  // This line is logged when a stored file is found, so it tells the second request from the
  // first.
  ASSERT_TRUE(rt.StepUntil([&] { return log.Contains("load path we"); }));
  EXPECT_TRUE(fs::exists(Cache() / "instrucciones-silaba.mp4"));
  ASSERT_TRUE(ClickObject(*nav->topPanel()->FindChild("List/Item0/Here")));
  // The count runs over the whole test, so the two direct requests above are already in it, and
  // pressing the list item has to bring it to three.
  ASSERT_TRUE(rt.StepUntil([&] { return log.Count("Is done and playing file://") == 3; }));
  EXPECT_EQ(screen->namechallenge->text, "Cómo jugar");
}
}  // namespace
