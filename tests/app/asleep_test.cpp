// What must move while nobody touches anything, with the app's own loop asleep between frames:
// the packaged scenes and the real backends on the manual clock, set up through the scripted driver,
// then run by AppLoop with taps at chosen times and no other input.
#include <SDL.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>

#include "app/app_loop.h"
#include "app/renderer.h"
#include "app/sdl_session.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "toolkit/label.h"
#include "toolkit/value_tweens.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class AsleepTest : public ::testing::Test {
 protected:
  AsleepTest() : backends(MakeHeadlessBackends(dataDir)), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
    driver.SetRealTimePacing(false);
    MainQueue::Clear();
  }
  ~AsleepTest() override { MainQueue::Clear(); }

  void Run(const std::string& script) { RunScript(driver, script, "asleep"); }

  // A player's tap on `target`, `after` seconds of clock time from now.
  void TapAt(double after, const std::string& target) {
    events.emplace_back(rt.clock.Now() + after, [this, target] {
      std::string error;
      EXPECT_TRUE(driver.RunLine("tap " + target, &error)) << error;
    });
  }

  // The app's wait on the manual clock: the next scripted tap cuts it short; with none, sleeping
  // for ever is the fault these tests look for.
  bool Wait(double seconds, const std::function<void()>& beforeHandling) {
    if (!events.empty() && events.front().first <= rt.clock.Now() + seconds) {
      auto [at, tap] = std::move(events.front());
      events.pop_front();
      rt.clock.Advance(std::max(0.0, at - rt.clock.Now()));
      beforeHandling();
      tap();
      return true;
    }
    if (std::isinf(seconds)) {
      asleepForEver = true;
      rt.clock.Advance(1000);
      return true;
    }
    rt.clock.Advance(seconds);
    return false;
  }

  // Steps the loop until `done` holds; false when the loop would sleep for ever first, or when
  // `seconds` of clock time pass.
  bool LoopUntil(const std::function<bool()>& done, double seconds) {
    const double end = rt.clock.Now() + seconds;
    while (!done()) {
      if (asleepForEver || rt.clock.Now() > end) return false;
      loop.Step();
    }
    return true;
  }

  Object* Find(const std::string& path) const { return rt.engine.Find(path); }
  std::string Text(const std::string& path) const {
    Object* o = Find(path);
    auto* label = o ? o->GetComponent<Label>() : nullptr;
    return label ? label->text : "(none)";
  }

  TempDir temp;
  std::filesystem::path dataDir = temp.path() / "data";
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
  SdlSession session;
  Renderer renderer{session.renderer()};
  std::deque<std::pair<double, std::function<void()>>> events;
  bool asleepForEver = false;
  AppLoop loop{rt.engine, renderer, rt.clock,
               [this](double s, const std::function<void()>& before) { return Wait(s, before); }, kFrame};
  LogCapture log;
};

// The timer panel of a round, with the scanner behind it.
constexpr const char* kToTheTimer = R"(scene 2-MainGameScreen
frames 2
call Canvas.PushPanel TimerPanel
frames 2
)";

TEST_F(AsleepTest, TheInterstitialCountsDownAndOffersCerrarWithNoInput) {
  Run(std::string(kToTheTimer) + "tap Canvas/TimerPanel/FinalBox\nwait 1\n");
  TapAt(20, "Canvas/PanelFinalBox/Continue");
  ASSERT_TRUE(LoopUntil([&] { return Find("AdInterstitial/Countdown") != nullptr; }, 30));
  const double shown = rt.clock.Now();
  std::vector<std::string> seen;
  ASSERT_TRUE(LoopUntil(
      [&] {
        std::string text = Text("AdInterstitial/Countdown");
        if (seen.empty() || seen.back() != text) seen.push_back(text);
        return Find("AdInterstitial/Close")->activeSelf();
      },
      8))
      << "stopped at «" << Text("AdInterstitial/Countdown") << "» after " << rt.clock.Now() - shown << " s";
  EXPECT_NEAR(rt.clock.Now() - shown, 5, 0.1);
  EXPECT_EQ(seen, (std::vector<std::string>{"Puedes cerrar en 5 s", "Puedes cerrar en 4 s", "Puedes cerrar en 3 s",
                                            "Puedes cerrar en 2 s", "Puedes cerrar en 1 s", ""}));
}

TEST_F(AsleepTest, ACountdownStartedAfterALongPauseTicksFromThePress) {
  Run(kToTheTimer);
  TapAt(30, "Canvas/TimerPanel/Row2/btn_6Seg");
  ASSERT_TRUE(LoopUntil([&] { return Text("Canvas/TimerPanel/Start/Label") == "Pausar"; }, 40));
  const double pressed = rt.clock.Now();
  std::vector<std::pair<std::string, double>> shown{{Text("Canvas/TimerPanel/Counter"), 0}};
  Object* ready = Find("Canvas/TimerPanel/Ready");
  EXPECT_TRUE(ready->activeSelf()) << "the start cue's seconds say so, over the faint first number";
  double firstTick = -1, readyGone = -1;
  ASSERT_TRUE(LoopUntil(
      [&] {
        std::string text = Text("Canvas/TimerPanel/Counter");
        if (text != shown.back().first) shown.emplace_back(text, rt.clock.Now() - pressed);
        if (firstTick < 0 && log.Contains("Countdown: 6")) firstTick = rt.clock.Now() - pressed;
        if (readyGone < 0 && !ready->activeSelf()) readyGone = rt.clock.Now() - pressed;
        return Text("Canvas/TimerPanel/Start/Label") == "Iniciar";
      },
      12));
  // The start cue's two seconds, then one a second: every number from the press, the first included.
  EXPECT_NEAR(firstTick, 2, 2 * kFrame);
  EXPECT_EQ(readyGone, firstTick) << "the first number shows in full for its one second";
  ASSERT_EQ(shown.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(shown[size_t(i)].first, std::to_string(6 - i));
    if (i > 0) {
      EXPECT_NEAR(shown[size_t(i)].second, 2 + i, 2 * kFrame) << shown[size_t(i)].first;
    }
  }
}

TEST_F(AsleepTest, TheDieTumblesForOverASecondAfterATapThatEndsALongPause) {
  Run(kToTheTimer);
  TapAt(30, "Canvas/TimerPanel/Row1/btn_dice");
  auto* spin = Find("Canvas/TimerPanel/Die/DiceRig/Dice")->GetComponent<RotationTween>();
  auto* glide = Find("Canvas/TimerPanel/Die/DiceRig/Dice")->GetComponent<PlacementTween>();
  ASSERT_TRUE(LoopUntil([&] { return spin->enabled(); }, 40));
  const double tapped = rt.clock.Now();
  ASSERT_TRUE(LoopUntil([&] { return !spin->enabled() && glide->enabled(); }, 3));
  EXPECT_NEAR(rt.clock.Now() - tapped, 1, 2 * kFrame) << "the spin";
  ASSERT_TRUE(LoopUntil([&] { return !glide->enabled(); }, 3));
  const double rests = rt.clock.Now() - tapped;
  EXPECT_GE(rests, 1.5);
  EXPECT_LE(rests, 2.0);
  // The face the physics reads once the die rests is the one shown.
  ASSERT_TRUE(LoopUntil([&] { return !Text("Canvas/TimerPanel/Die/Result").empty(); }, 3));
  EXPECT_TRUE(log.Contains("Result Stay: " + Text("Canvas/TimerPanel/Die/Result")));
}

}  // namespace
