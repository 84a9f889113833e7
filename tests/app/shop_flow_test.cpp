// The shop as a player uses it: through the scripted driver on the packaged scenes, in process and
// as the binary, with the app's real backends and store.
#include <SDL.h>
#include <SDL_image.h>

#include "app/app_options.h"
#include "app/backends.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"

namespace {

// Plays the shop from earning credits to seeing the bought skin on the die, and compares what the
// scripts print with exact texts. The in-process tests share a fixture that feeds scripts to the
// driver over real backends in a temporary folder, so a second script continues with the credits
// the first one earned. The binary tests start separate processes: one pair shares a data folder
// to show that a purchase lasts, while the screenshot runs take a new folder each and are checked
// pixel by pixel at chosen points.
const char* kRubyFace = "[0.7764706015586853,0.18431372940540314,0.18431372940540314,1.0]";  // #c62f2f

class ShopFlowTest : public ::testing::Test {
 protected:
  // No scene is loaded before the components are registered; each test loads its own through a
  // script. The lambda is how the driver gets its frames, so time in a script passes only as the
  // runtime is stepped.
  ShopFlowTest() : backends(MakeHeadlessBackends(dataDir)), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
    driver.SetRealTimePacing(false);  // the countdown and the shop need no worker thread
  }
  std::string Run(const std::string& script) { return RunScript(driver, script, "shop"); }

  TempDir temp;
  // Has to stay between temp and backends: it is built from the first and passed to the second.
  std::filesystem::path dataDir = temp.path() / "data";
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
  LogCapture log;
};

TEST_F(ShopFlowTest, AFewFinishedCountdownsPayForAFirstSkin) {
  // Four challenges, each typed and timed (twice: a challenge pays once).
  std::string rounds = "scene 2-MainGameScreen\nframes 2\n";
  // Each round searches the serial, runs the countdown twice and returns to the scanner for the
  // next search. The second countdown must earn nothing, while searching the same serial again
  // starts a challenge that pays anew.
  for (int i = 0; i < 4; ++i)
    rounds +=
        "call @UiQRManager.TurnOnCamera\ntype Canvas/QRScannerPanel/Serial/Input QV24451MR3\n"
        "tap Canvas/QRScannerPanel/Serial/Search\nwait 1\ncall Canvas.PushPanel TimerPanel\nframes 2\n"
        "call @CounterManager.SetDefaultTimer 1\ncall @CounterManager.StartCount\nwait 4\n"
        "call @CounterManager.StartCount\nwait 4\ncall Canvas.PopPanel\ncall @VideoPlayerManager.PauseVideo\n"
        "call Canvas/QRScannerPanel.Show\nframes 2\n";
  rounds += "print @GameDataManager.dataPlayer.credits\nprint @GameDataManager.dataPlayer.experience\n";
  // Four rewards of 10 make 40 credits. Four of 25 make 100 experience, which the rank-up uses up,
  // so 0 is printed and not 100.
  EXPECT_EQ(Run(rounds), "@GameDataManager.dataPlayer.credits=40\n@GameDataManager.dataPlayer.experience=0\n");
  EXPECT_EQ(log.Count("Challenge reward: 10 credits, 25 experience"), 4);
  EXPECT_EQ(rt.audio.Count("sound", "posButton"), 1) << "the rank-up of the fourth was celebrated on the timer";

  // Goes on with the same profile: the 40 credits pay for the skin exactly and leave 0. The entry
  // then reads "use", meaning owned but not chosen yet.
  std::string out = Run(
      std::string(kPastFirstStart) +
      "print Canvas/TopBar/Rank/Name.text\ntap Canvas/Shop\nframes 2\n"
      "tap Canvas/PanelShop/Areas/Skins/Grid/skin_rubi\nframes 2\ntap Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nframes "
      "2\n"
      "print Canvas/TopBar/Credits/Value.text\nprint Canvas/PanelShop/Areas/Skins/Grid/skin_rubi/Price/Text.text\n");
  EXPECT_EQ(out,
            "Canvas/TopBar/Rank/Name.text=Gakkosei\nCanvas/TopBar/Credits/Value.text=0\n"
            "Canvas/PanelShop/Areas/Skins/Grid/skin_rubi/Price/Text.text=use\n");
}

TEST_F(ShopFlowTest, RefusalsShowTheirPopUpsOffersSayTheyComeSoonAndBackClosesTheShop) {
  // Each pop-up is read half a second after its tap, when it is fully shown. The first skin is
  // refused for credits and the second for rank. Two AddPC calls bring 20 premium credits, and the
  // figure is still 20 after Buy on the offer, so an offer that is only announced charges nothing.
  std::string out = Run(std::string(kPastFirstStart) +
                        "tap Canvas/Shop\nframes 2\n"
                        "tap Canvas/PanelShop/Areas/Skins/Grid/skin_rubi\nframes 2\ntap "
                        "Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nwait 0.5\n"
                        "print Canvas/PanelShop/Messages/NoCredits.alpha\nwait 0.3\n"
                        "tap Canvas/PanelShop/Areas/Skins/Grid/skin_esmeralda\nframes 2\ntap "
                        "Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nwait 0.5\n"
                        "print Canvas/PanelShop/Messages/NoRank.alpha\n"
                        "call @PanelDebug.AddPC\ncall @PanelDebug.AddPC\ntap Canvas/PanelShop/TabOffers\nframes 2\n"
                        "tap Canvas/PanelShop/Areas/Offers/Grid/offer_bienvenida\nframes 2\ntap "
                        "Canvas/PanelShop/ConfirmPanel/Dialog/Buy\n"
                        "wait 0.5\nprint Canvas/PanelShop/Areas/Offers/Grid/offer_bienvenida/Soon.alpha\n"
                        "print @GameDataManager.dataPlayer.premiumcredits\n"
                        "tap Canvas/PanelShop/Back\nframes 2\nprint Canvas.topPanel\n");
  EXPECT_EQ(out,
            "Canvas/PanelShop/Messages/NoCredits.alpha=1.0\nCanvas/PanelShop/Messages/NoRank.alpha=1.0\n"
            "Canvas/PanelShop/Areas/Offers/Grid/offer_bienvenida/Soon.alpha=1.0\n"
            "@GameDataManager.dataPlayer.premiumcredits=20\nCanvas.topPanel=@Canvas/PanelMainMenu\n")
      << out;
}

// The player's path, as the binary: a skin bought and chosen in one run is in use in the next, on
// its shop entry and on the die.
TEST(ShopBinary, ASkinBoughtAndChosenIsInUseOnTheNextRunAndOnTheDie) {
  TempDir dir;
  const std::string data = " --data-dir " + (dir.path() / "data").string();
  const std::string rubi = "Canvas/PanelShop/Areas/Skins/Grid/skin_rubi";
  std::string buy = kPastFirstStart;
  // Five calls bring 50 credits, and the price of 40 leaves 10. The skin is then tapped a second
  // time: on an owned skin the same dialog button chooses it instead of charging, and the label
  // becomes "using".
  for (int i = 0; i < 5; ++i) buy += "call @PanelDebug.AddCredits\n";
  buy += "print Canvas/TopBar/Credits/Value.text\ntap Canvas/Shop\nframes 2\ntap " + rubi +
         "\nframes 2\nprint Canvas/PanelShop/ConfirmPanel/Dialog/Price/Text.text\n"
         "tap Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nframes 2\nprint Canvas/TopBar/Credits/Value.text\n"
         "wait 0.5\ntap " +
         rubi +
         "\nframes 2\ntap Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nframes 2\n"
         "print " +
         rubi + "/Price/Text.text\n";
  auto first = RunBinary("--headless" + data + " --script " + dir.Write("buy.txt", buy));
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("Canvas/TopBar/Credits/Value.text=50\n"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("Canvas/PanelShop/ConfirmPanel/Dialog/Price/Text.text= (c) 40\n"), std::string::npos);
  EXPECT_NE(first.output.find("Canvas/TopBar/Credits/Value.text=10\n"), std::string::npos) << "50 less the price";
  EXPECT_NE(first.output.find(rubi + "/Price/Text.text=using\n"), std::string::npos);

  // Starts at the menu without the first start's answers, which the first run left in the shared
  // folder. The classic skin must read "use", as only one skin can be in use.
  auto second =
      RunBinary("--headless" + data + " --script " +
                dir.Write("next.txt", "scene 3-mainmenu-screen\nframes 2\ntap Canvas/Shop\nframes 2\nprint " + rubi +
                                          "/Price/Text.text\nprint Canvas/PanelShop/Areas/Skins/Grid/"
                                          "skin_clasico/Price/Text.text\nscene 2-MainGameScreen\n"
                                          "call Canvas.PushPanel DicePanel\nframes 2\n"
                                          "print @DiceView.faceColor\n"));
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find(rubi + "/Price/Text.text=using\n"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("skin_clasico/Price/Text.text=use\n"), std::string::npos);
  // Compared as text, so the digits must match in full. Red is 0xc6, or 198 of 255, which is
  // 0.77647, and the long tail comes from printing a float with the digits of a double.
  EXPECT_NE(second.output.find(std::string("@DiceView.faceColor=") + kRubyFace), std::string::npos) << second.output;
}

// Channels from 0 to 255, in the order in which the converted pixels hold them.
struct Rgb {
  int r, g, b;
};

// The shop's screens in a real window under Xvfb, checked at points of the shop's own pieces: the
// background, the area's tab mark, a card, the confirmation dialog and its price, the pop-ups.
TEST(ShopBinary, ScreenshotsUnderXvfbShowTheShopTheConfirmationAndBothRefusals) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // A player past the first start's questions, which cover the menu until then.
  const std::string open = std::string(kPastFirstStart) + "tap Canvas/Shop\nwait 0.3\n";
  // The scripts build on one another, since every shot starts its own process on an empty data
  // folder and has to walk the whole way to its screen.
  const std::string confirm = open + "tap Canvas/PanelShop/Areas/Skins/Grid/skin_rubi\nwait 0.4\n";
  const std::string noRank = open +
                             "tap Canvas/PanelShop/Areas/Skins/Grid/skin_esmeralda\nwait 0.4\n"
                             "tap Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nwait 0.5\n";
  struct Shot {
    const char* name;
    std::string script;
    std::vector<std::pair<std::pair<int, int>, Rgb>> points;  // (x, y) and the colour there
  };
  // The points are pixels of a 1280x720 window, so moving or recolouring a piece of the shop means
  // changing them here. Both refusals are checked at the same spot, (560, 600), where only the
  // colour tells one pop-up from the other.
  const std::vector<Shot> shots = {
      {"shop",
       open,
       {{{640, 700}, {0x14, 0x16, 0x2a}}, {{775, 146}, {0xf5, 0xa6, 0x23}}, {{205, 190}, {0x23, 0x26, 0x3f}}}},
      {"confirm", confirm, {{{640, 150}, {0x23, 0x26, 0x3f}}, {{560, 465}, {0xf5, 0xa6, 0x23}}}},
      {"no_credits",
       confirm + "tap Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nwait 0.5\n",
       {{{560, 600}, {0xe8, 0x4a, 0x5f}}}},
      {"no_rank", noRank, {{{560, 600}, {0x7b, 0x5c, 0xd6}}}},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    TempDir dir;
    auto png = dir.path() / "shot.png";
    // Runs without --headless, and with SDL_VIDEODRIVER unset, so that a dummy driver chosen for
    // the other tests does not keep SDL from opening a window on the virtual display. The -a
    // option picks a free display number, and the screen size is the one the points are given in.
    // Leak detection is off because a leak report at exit would change the status checked below.
    auto r = RunBinary("--data-dir " + (dir.path() / "data").string() + " --script " + dir.Write("s.txt", shot.script) +
                           " --screenshot " + png.string(),
                       "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
                       "'-screen 0 1280x720x24'");
    ASSERT_EQ(r.status, 0) << r.output;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr);
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, whatever layout
    // the PNG was loaded with.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(s->w, 1280);
    for (auto [at, want] : shot.points) {
      // Rows are pitch bytes apart, which may be more than the width times 4. With a pitch of
      // 5120, the point (775, 146) lies at 146 * 5120 + 775 * 4 = 750620.
      auto* p = static_cast<const Uint8*>(s->pixels) + at.second * s->pitch + at.first * 4;
      // Each channel may be off by 8, so 0xf5, which is 245, accepts 237 to 253.
      EXPECT_NEAR(p[0], want.r, 8) << at.first << "," << at.second;
      EXPECT_NEAR(p[1], want.g, 8) << at.first << "," << at.second;
      EXPECT_NEAR(p[2], want.b, 8) << at.first << "," << at.second;
    }
    SDL_FreeSurface(s);
  }
}

}  // namespace
