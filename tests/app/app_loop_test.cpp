// The interactive loop draws only when the picture changed and otherwise sleeps until input, posted
// work, a timed routine or a change of the picture it knows about. Run on the manual clock: the
// loop's waits advance it, and scripted events come at chosen times.
#include "app/app_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>

#include "app/renderer.h"
#include "app/screen_layout.h"
#include "app/sdl_session.h"
#include "engine/assets.h"
#include "engine/main_queue.h"
#include "support/runtime.h"
#include "toolkit/components.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/text_input.h"
#include "toolkit/value_tweens.h"

namespace {

// Checks when the loop draws and how long it sleeps, by counting draws and recording the waits it
// asks for. The fixture's Wait is handed to the loop: it moves the manual clock, and cuts the wait
// short to run the next scripted event if that is due first. RunUntilStill brings the screen to
// rest so that draw counts taken after it start from a known point; At then queues an event and
// Step shows what one wake-up does. The RendererFrames tests leave the loop out and ask the
// renderer directly whether it draws, and whether drawing a part leaves the same pixels as a whole
// frame.
constexpr double kForever = std::numeric_limits<double>::infinity();
// Handed to the loop as its frame time, and the unit of the tolerances below: a wake-up may be a
// frame off.
constexpr double kFrame = 1.0 / 60;

// The label is held as a plain pointer across the wait, so it must outlive the routine; here the
// label itself starts it.
Routine ChangeAfter(Label* label, double seconds, bool gameTime) {
  if (gameTime) {
    co_await WaitGameTime{seconds};
  } else {
    co_await WaitRealTime{seconds};
  }
  label->SetText("later");
}

// Plays a tween back once its wait ends: switched on by a routine, after the frame's moments ran.
Routine PlayBackAfter(PositionTween* tween, double seconds) {
  co_await WaitGameTime{seconds};
  tween->PlayReverse();
}

// Members are built in the order they are declared: the renderer needs the session's SDL renderer,
// and the loop takes the engine, renderer and clock and calls back into Wait, which uses asked and
// events. The loop therefore stays last, built after all it uses and destroyed before it.
class AppLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A folder named in the environment wins; the one built in is set only when there is none.
    if (!std::getenv("QB_ASSETS_DIR")) Assets::SetRoot(QB_ASSETS_DIR);
    RegisterToolkitComponents();
  }
  AppLoopTest() {
    // The queue is shared by the whole process, so work left by an earlier test would run in this
    // one's first frames and upset the draw counts.
    MainQueue::Clear();
    // The tween starts disabled, so the scene has nothing moving until a test plays it. It then
    // takes the box from x -300 to 300 in half a second, or 30 frames.
    rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#141820"}], "children": [
        {"name": "Title", "components": [{"type": "Label", "text": "Quimbaro", "size": [600, 80]}]},
        {"name": "Box", "position": [-300, 0, 0], "components": [{"type": "Sprite", "size": [100, 100]},
         {"type": "PositionTween", "enabled": false, "duration": 0.5, "from": [-300, 0, 0], "to": [300, 0, 0]}]},
        {"name": "Photo", "position": [0, 200, 0], "components": [{"type": "Image", "size": [64, 64]}]},
        {"name": "Entry", "position": [0, -200, 0], "components": [{"type": "TextInput", "size": [300, 50]}]}]})");
  }
  ~AppLoopTest() override {
    // Focus is static too: an input left focused would outlive this scene.
    TextInput::Unfocus();
    MainQueue::Clear();
  }

  // Waits as the app's loop asks, on the manual clock; an event due before the wait ends cuts it
  // short. Waiting for ever with nothing scripted is a test failure.
  bool Wait(double seconds, const std::function<void()>& beforeHandling) {
    asked.push_back(seconds);
    // Only the front event is looked at, so events must be queued in time order. With the clock at
    // 10, a wait of 2 and an event at 11, the clock moves to 11 and the wait reports input; with
    // the event at 13 it moves to 12 and reports none.
    if (!events.empty() && events.front().first <= rt.clock.Now() + seconds) {
      auto [at, what] = std::move(events.front());
      events.pop_front();
      // An event whose time has already passed runs now; the clock never goes back.
      rt.clock.Advance(std::max(0.0, at - rt.clock.Now()));
      // Called with the clock already at the event's time but before the event runs, so the loop
      // can account for the time slept first and what the event starts counts from the event.
      beforeHandling();
      what();
      return true;
    }
    if (std::isinf(seconds)) {
      ADD_FAILURE() << "the loop would sleep for ever";
      // A recorded failure does not stop the test, so time still moves on and loops bounded by the
      // clock can end.
      rt.clock.Advance(1000);
      return true;
    }
    rt.clock.Advance(seconds);
    return false;
  }
  void At(double time, std::function<void()> what) { events.emplace_back(time, std::move(what)); }

  // Steps until the loop would sleep for ever (with nothing scripted), at most `limit` steps.
  void RunUntilStill(int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      // Checked before stepping, so the loop is never sent into an endless wait. At least one
      // frame must have run, since a loop that has not started yet has nothing due either.
      if (loop.stats().frames > 0 && events.empty() && !engineMoving() && std::isinf(NextDue())) return;
      loop.Step();
    }
    ADD_FAILURE() << "the screen never came to rest";
  }
  bool engineMoving() const { return rt.engine.NextFrameDue().soon; }
  // Infinite only when neither the engine nor the renderer has a change coming.
  double NextDue() const { return std::min(rt.engine.NextFrameDue().at, renderer.NextChangeAt()); }
  template <class T>
  T* Get(const std::string& path) {
    // The path must exist: a missing object is not checked for.
    return rt.engine.Find(path)->GetComponent<T>();
  }

  TestRuntime rt;
  SdlSession session;
  Renderer renderer{session.renderer()};
  std::vector<double> asked;
  std::deque<std::pair<double, std::function<void()>>> events;
  AppLoop loop{rt.engine, renderer, rt.clock,
               [this](double s, const std::function<void()>& before) { return Wait(s, before); }, kFrame};
};

TEST_F(AppLoopTest, AStillScreenIsDrawnOnceAndThenTheLoopSleepsUntilSomethingComes) {
  RunUntilStill();
  const auto drawn = loop.stats().draws;
  EXPECT_GE(drawn, 1u);
  // A tap that changes nothing wakes the loop for one frame, which draws nothing.
  At(rt.clock.Now() + 5, [] {});
  // The loop asks to sleep for ever and the event cuts that short after 5 seconds; only then can
  // the draw count show that waking alone draws nothing.
  loop.Step();
  EXPECT_EQ(asked.back(), kForever);
  EXPECT_EQ(loop.stats().draws, drawn);
}

TEST_F(AppLoopTest, WorkPostedFromAnotherThreadIsDrawnAtOnce) {
  RunUntilStill();
  const auto drawn = loop.stats().draws;
  // The event only posts the change, so this one step has to wake, run the queue and draw the
  // result.
  At(rt.clock.Now() + 3, [this] { MainQueue::Post([this] { Get<Label>("Canvas/Title")->SetText("¡Código!"); }); });
  loop.Step();
  EXPECT_EQ(asked.back(), kForever);
  EXPECT_EQ(loop.stats().draws, drawn + 1);
  EXPECT_EQ(Get<Label>("Canvas/Title")->text, "¡Código!");
  // A new video or camera frame reaches its image the same way.
  At(rt.clock.Now() + 1, [this] {
    MainQueue::Post([this] { Get<Image>("Canvas/Photo")->SetPixels(2, 2, std::vector<uint8_t>(16, 200)); });
  });
  loop.Step();
  EXPECT_EQ(loop.stats().draws, drawn + 2);
}

TEST_F(AppLoopTest, ATweenRunsPacedAndDrawsEveryFrameUntilItEnds) {
  RunUntilStill();
  const auto drawn = loop.stats().draws;
  auto* tween = Get<PositionTween>("Canvas/Box");
  At(rt.clock.Now() + 2, [tween] { tween->PlayForward(); });
  loop.Step();  // the tap starts it
  int frames = 0;
  // The cap ends the test if the tween never switches itself off.
  while (tween->enabled() && frames < 100) {
    const double before = rt.clock.Now();
    loop.Step();
    ++frames;
    EXPECT_NEAR(rt.clock.Now() - before, kFrame, 1e-9) << "paced to the display";
    EXPECT_LE(loop.stats().lastDelta, kFrame + 1e-9);
  }
  // Half a second at 60 frames a second is 30 frames, give or take two for the first and last.
  EXPECT_NEAR(frames, 0.5 / kFrame, 2);
  EXPECT_GE(loop.stats().draws, drawn + frames - 1);
  RunUntilStill();
  EXPECT_EQ(rt.engine.Find("Canvas/Box")->transform.position.x, 300);
}

TEST_F(AppLoopTest, TimedRoutinesWakeTheLoopWhenTheirWaitEnds) {
  RunUntilStill();
  auto* label = Get<Label>("Canvas/Title");
  label->StartRoutine(ChangeAfter(label, 2, false));
  const double start = rt.clock.Now();
  const auto drawn = loop.stats().draws;
  // One step covers both the sleep of about 2 seconds and the frame that resumes the routine and
  // draws the new text.
  loop.Step();
  EXPECT_NEAR(asked.back(), 2, kFrame + 1e-9);
  EXPECT_EQ(label->text, "later");
  EXPECT_NEAR(rt.clock.Now() - start, 2, kFrame + 1e-9);
  EXPECT_EQ(loop.stats().draws, drawn + 1);
}

TEST_F(AppLoopTest, GameTimePassesWhileTheLoopSleepsButFramesStartingThenDoNotJump) {
  RunUntilStill();
  auto* label = Get<Label>("Canvas/Title");
  label->StartRoutine(ChangeAfter(label, 1.5, true));
  const double game = rt.engine.Time().GameTime();
  loop.Step();
  EXPECT_EQ(label->text, "later");
  // The sleep counts in full towards game time, yet the frame's delta stays within one frame: the
  // 1.5 seconds show up as idle time instead.
  EXPECT_NEAR(rt.engine.Time().GameTime() - game, 1.5, kFrame + 1e-9);
  EXPECT_LE(loop.stats().lastDelta, kFrame + 1e-9);
  EXPECT_GT(loop.stats().lastIdle, 1.4);
  // A tween started by a tap after a long sleep starts from its beginning.
  RunUntilStill();
  auto* tween = Get<PositionTween>("Canvas/Box");
  At(rt.clock.Now() + 600, [tween] { tween->PlayForward(); });
  loop.Step();
  loop.Step();
  // The tap's step and one paced step make at most two of the tween's 30 frames, about 0.07 of its
  // time. Had the 600 seconds slept gone into the delta, it would already have ended.
  EXPECT_LT(tween->factor(), 0.1f);
  EXPECT_TRUE(tween->enabled());
}

TEST_F(AppLoopTest, WhatATapStartsCountsFromTheTapAndWhatARoutineSwitchesOnRunsWithNoInput) {
  auto* label = Get<Label>("Canvas/Title");
  auto* tween = Get<PositionTween>("Canvas/Box");
  // Played to its end first, so the box stands at 300 and playing it back has a way to go.
  tween->PlayForward();
  RunUntilStill();
  ASSERT_EQ(rt.engine.Find("Canvas/Box")->transform.position.x, 300);
  At(rt.clock.Now() + 30, [&] {
    label->StartRoutine(ChangeAfter(label, 2, true));
    label->StartRoutine(PlayBackAfter(tween, 1));
  });
  loop.Step();
  const double tapped = rt.clock.Now();
  EXPECT_EQ(label->text, "Quimbaro") << "the wait began at the tap, not at the frame before the pause";
  // The tween the routine starts a second later moves on every frame until it ends half a second on.
  while (rt.engine.Find("Canvas/Box")->transform.position.x > -300 && rt.clock.Now() - tapped < 5) loop.Step();
  // One second of waiting plus the half second of the tween.
  EXPECT_NEAR(rt.clock.Now() - tapped, 1.5, 2 * kFrame);
  RunUntilStill();
  EXPECT_EQ(label->text, "later");
  EXPECT_NEAR(rt.clock.Now() - tapped, 2, 2 * kFrame);
}

TEST_F(AppLoopTest, AToastIsShownAtOnceFadesOutAndGoes) {
  RunUntilStill();
  const auto drawn = loop.stats().draws;
  At(rt.clock.Now() + 1, [] { ShowToast("Sin conexión", 2); });
  loop.Step();
  EXPECT_EQ(renderer.CurrentToast(), "Sin conexión");
  EXPECT_EQ(loop.stats().draws, drawn + 1);
  const double shown = rt.clock.Now();
  loop.Step();  // sleeps until the fade starts
  // The last 0.3 of the toast's 2 seconds are its fade, so nothing changes before 1.7.
  EXPECT_NEAR(rt.clock.Now() - shown, 1.7, kFrame + 1e-9);
  RunUntilStill();
  EXPECT_EQ(renderer.CurrentToast(), "");
  EXPECT_NEAR(rt.clock.Now() - shown, 2, 2 * kFrame);
  // One draw shows the toast, then the fade draws each frame: 0.3 seconds is about 18 frames, with
  // two to spare.
  EXPECT_GE(loop.stats().draws, drawn + 1 + static_cast<uint64_t>(0.3 / kFrame) - 2);
}

TEST_F(AppLoopTest, AFocusedInputBlinksItsCursorAndNothingElseDraws) {
  RunUntilStill();
  Get<TextInput>("Canvas/Entry")->HandleClick();
  // An empty event due now makes the step run at once, so the focused look is drawn before the
  // count is taken.
  At(rt.clock.Now(), [] {});
  loop.Step();
  const auto drawn = loop.stats().draws;
  for (int i = 0; i < 6; ++i) {
    loop.Step();
    // The cursor changes at each whole second and 0.6 after it, so six steps are three full
    // blinks. Rounding can leave a whole second just below it, hence the test above 0.98.
    const double phase = std::fmod(rt.clock.Now(), 1.0);
    EXPECT_TRUE(std::fabs(phase - 0.6) < 0.02 || phase < 0.02 || phase > 0.98) << phase;
  }
  EXPECT_EQ(loop.stats().draws, drawn + 6);
  // A blinking cursor always has a next change due, so the screen could not come to rest while the
  // input is focused.
  TextInput::Unfocus();
  At(rt.clock.Now(), [] {});
  RunUntilStill();
}

TEST(RendererFrames, AnUnchangedPictureIsNotDrawnAgainUnlessTheWindowLostIt) {
  if (!std::getenv("QB_ASSETS_DIR")) Assets::SetRoot(QB_ASSETS_DIR);
  RegisterToolkitComponents();
  TestRuntime rt;
  SdlSession session;
  Renderer renderer(session.renderer());
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Title", "components": [{"type": "Label", "text": "Hola", "size": [300, 60]}]},
      {"name": "Photo", "components": [{"type": "Image", "size": [64, 64]}]}]})");
  rt.Step();
  EXPECT_TRUE(renderer.DrawIfChanged(rt.engine));
  EXPECT_FALSE(renderer.DrawIfChanged(rt.engine));
  rt.engine.Find("Canvas/Title")->GetComponent<Label>()->SetText("Adiós");
  EXPECT_TRUE(renderer.DrawIfChanged(rt.engine));
  EXPECT_FALSE(renderer.DrawIfChanged(rt.engine));
  auto* photo = rt.engine.Find("Canvas/Photo")->GetComponent<Image>();
  photo->SetPixels(2, 2, std::vector<uint8_t>(16, 10));
  EXPECT_TRUE(renderer.DrawIfChanged(rt.engine));
  photo->SetPixels(2, 2, std::vector<uint8_t>(16, 90));  // same size and place, new pixels
  EXPECT_TRUE(renderer.DrawIfChanged(rt.engine));
  // Written straight into the transform with no call to announce it, so the renderer has to find
  // the move itself.
  rt.engine.Find("Canvas/Photo")->transform.position.x = 5;
  EXPECT_TRUE(renderer.DrawIfChanged(rt.engine));
  EXPECT_FALSE(renderer.DrawIfChanged(rt.engine));
  renderer.Invalidate();
  EXPECT_TRUE(renderer.DrawIfChanged(rt.engine));
  // One for each of the three draws refused above.
  EXPECT_EQ(renderer.stats().framesSkipped, 3u);
}

}  // namespace

namespace {
std::vector<uint8_t> ReadBack(SDL_Renderer* sdl) {
  // Four bytes a pixel with no padding between rows, matching the pitch passed below.
  std::vector<uint8_t> pixels(size_t(ScreenLayout::kWidth) * ScreenLayout::kHeight * 4);
  SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), ScreenLayout::kWidth * 4);
  return pixels;
}

// After a frame drawn only where it changed, the screen is what a whole frame draws.
::testing::AssertionResult SameAsAWholeFrame(Renderer& renderer, SDL_Renderer* sdl, Engine& engine, uint64_t inPart) {
  // `inPart` is the count of part-drawn frames before this draw, so it must rise by exactly one;
  // otherwise two whole frames would be compared and prove nothing.
  if (!renderer.DrawIfChanged(engine)) return ::testing::AssertionFailure() << "nothing drawn";
  if (renderer.stats().framesDrawnInPart != inPart + 1) return ::testing::AssertionFailure() << "drawn whole";
  const auto part = ReadBack(sdl);
  // The part-drawn pixels must be read before this, as the whole frame overwrites them. It also
  // leaves a complete frame for the next check to build on.
  renderer.Invalidate();
  renderer.DrawIfChanged(engine);
  const auto whole = ReadBack(sdl);
  // Byte i belongs to pixel i / 4: byte 9 is in pixel 2, the third of the top row.
  for (size_t i = 0; i < part.size(); ++i)
    if (part[i] != whole[i])
      return ::testing::AssertionFailure()
             << "pixel " << (i / 4) % ScreenLayout::kWidth << "," << (i / 4) / ScreenLayout::kWidth << " differs";
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(RendererFrames, WhatChangedInAPartIsDrawnThereOnlyAndTheScreenIsTheSame) {
  if (!std::getenv("QB_ASSETS_DIR")) Assets::SetRoot(QB_ASSETS_DIR);
  RegisterToolkitComponents();
  TestRuntime rt;
  SdlSession session;  // the software renderer: it keeps its pixels
  Renderer renderer(session.renderer());
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#141820"}], "children": [
      {"name": "Panel", "components": [{"type": "Sprite", "size": [900, 560], "color": "#2a2e48", "cornerRadius": 24}]},
      {"name": "Preview", "position": [-150, 0, 0], "components": [{"type": "Image", "size": [400, 300]}]},
      {"name": "Hint", "position": [-150, 140, 0],
       "components": [{"type": "Label", "text": "Apunta la cámara", "fontSize": 30, "size": [500, 60]}]},
      {"name": "Box", "position": [300, 0, 0],
       "components": [{"type": "Sprite", "size": [120, 90], "color": "#e65c2e", "cornerRadius": 12}]}]})");
  auto* preview = rt.engine.Find("Canvas/Preview")->GetComponent<Image>();
  std::vector<uint8_t> frame(64 * 48 * 4);
  auto show = [&](uint8_t seed) {
    // The sum wraps at 256, so seeds 0 and 91 give pictures that differ in every byte.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + seed);
    preview->SetPixels(64, 48, frame);
  };
  show(0);
  rt.Step();
  // The first frame is the one later part draws build on.
  ASSERT_TRUE(renderer.DrawIfChanged(rt.engine));
  // A new camera or video frame: the picture alone, under the label over it.
  show(91);
  EXPECT_TRUE(SameAsAWholeFrame(renderer, session.renderer(), rt.engine, renderer.stats().framesDrawnInPart));
  // Something that moved: where it was and where it is.
  rt.engine.Find("Canvas/Box")->transform.position.x += 37;
  EXPECT_TRUE(SameAsAWholeFrame(renderer, session.renderer(), rt.engine, renderer.stats().framesDrawnInPart));
  // A label with another text over the picture.
  rt.engine.Find("Canvas/Hint")->GetComponent<Label>()->SetText("Apunta la cámara al código");
  EXPECT_TRUE(SameAsAWholeFrame(renderer, session.renderer(), rt.engine, renderer.stats().framesDrawnInPart));
}
