/*
 * Runs the countdown panel from its prefab, frame by frame on the engine's game clock, and checks
 * the number shown, the sounds, the hooks and the button layout. The fixture spawns the panel and
 * notes the game time of each hook call; Start() marks a zero point in time and in the audio log,
 * and When() and Heard() are read from that mark. A countdown from N waits two seconds, ticks once
 * a second from N down to 1, and ends N + 2 seconds after its start. LayoutTest adds a video
 * manager, whose call type decides which buttons are offered.
 */
#include "play/counter_manager.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/qr_code_data.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/log.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "play_fixture.h"
#include "toolkit/click_area.h"
#include "toolkit/grid.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"
#include "toolkit/text_input.h"
#include "toolkit/value_tweens.h"
#include "video/video_player_manager.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// One hook call: the hook's short name and the absolute game time; When() turns that into seconds
// since the start.
struct Moment {
  std::string what;
  double at;
};

class CounterTest : public PlayTest {
 protected:
  // As a member it is built before the constructor body runs, so physics is already there when the
  // prefab is spawned.
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};  // the panel's die
  CounterTest() {
    panel = SpawnPrefab("play_timer_panel");
    counter = panel->GetComponent<CounterManager>();
    label = panel->FindChild("Counter")->GetComponent<Label>();
    input = panel->FindChild("Input")->GetComponent<TextInput>();
    // The listener keeps its own copy of the name, since the list of pairs is a temporary that
    // ends with the loop. The hooks themselves live in the counter.
    for (auto [name, hook] : std::vector<std::pair<std::string, Hook<>*>>{{"count", &counter->OnCount},
                                                                          {"special", &counter->OnSpecialCount},
                                                                          {"end", &counter->OnEndCount},
                                                                          {"paused", &counter->OnPausedCount},
                                                                          {"play", &counter->OnPlayCount}})
      hook->AddListener([this, name = name] { moments.push_back({name, rt.engine.Time().GameTime()}); });
    rt.Step();
  }

  // Gives the times of one hook in seconds since the latest Start(). Moments from before that mark
  // are not dropped and come out negative, so a test that starts more than once has to clear the
  // list or reckon with them.
  std::vector<double> When(const std::string& what) const {
    std::vector<double> out;
    for (auto& m : moments)
      if (m.what == what) out.push_back(m.at - start);
    return out;
  }
  // Both marks are taken before StartCount(), because that call makes its first sounds at once and
  // they have to fall inside the range Heard(startCall) reads.
  void Start() {
    start = rt.engine.Time().GameTime();
    startCall = rt.audio.calls.size();
    counter->StartCount();
  }

  Object* panel = nullptr;
  CounterManager* counter = nullptr;
  Label* label = nullptr;
  TextInput* input = nullptr;
  std::vector<Moment> moments;
  double start = 0;
  size_t startCall = 0;
};

// Times are checked to within two frames of 1/60 s.
MATCHER_P(Near, expected, "") { return std::abs(arg - expected) < 2.5 / 60; }

TEST_F(CounterTest, TwelveSecondsTickWithTheirCuesAndEndFourteenSecondsAfterTheStart) {
  LogCapture log;
  counter->SetDefaultTimer(12);
  Start();
  EXPECT_EQ(label->text, "12");
  EXPECT_TRUE(counter->iscounting);
  EXPECT_FALSE(input->object().GetComponent<ClickArea>()->enabled()) << "no editing while counting";
  EXPECT_THAT(Heard(startCall), ElementsAre("stop", "sound starttimer 100"));

  // The steps land just beside the ticks: 1.9 s is before the first one, 2.1 s after it, 3.1 s
  // after the second, and the final 11 s reach 14.1 s, just past the end.
  rt.Advance(1.9);
  EXPECT_TRUE(When("count").empty());
  rt.Advance(0.2);
  EXPECT_EQ(label->text, "12") << "the first tick shows the start value";
  rt.Advance(1.0);
  EXPECT_EQ(label->text, "11");
  rt.Advance(11.0);

  std::vector<testing::Matcher<double>> ticks, special;
  // Tick k shows 12 - k, so the value 12 falls at 2 s and the value 1 at 13 s. The special hook
  // joins in at k = 2, when the value is 10.
  for (int k = 0; k < 12; ++k) ticks.push_back(Near(2.0 + k));
  for (int k = 2; k < 12; ++k) special.push_back(Near(2.0 + k));  // values 10 down to 1
  EXPECT_THAT(When("count"), ElementsAreArray(ticks));
  EXPECT_THAT(When("special"), ElementsAreArray(special));
  EXPECT_THAT(When("end"), ElementsAre(Near(14.0)));
  EXPECT_THAT(When("paused"), ElementsAre(Near(14.0)));
  EXPECT_EQ(moments.back().what, "paused") << "the end comes first, then the pause";
  EXPECT_EQ(label->text, "0");

  std::vector<std::string> expected = {"stop", "sound starttimer 100"};
  // Each value from 12 down to 1 brings one tick sound; at 5 the ambient clip is asked for just
  // before it.
  for (int value = 12; value >= 1; --value) {
    if (value == 5) expected.push_back("random Ambientales");
    expected.push_back("sound feedbacknew 10");
  }
  for (const char* s : {"stop", "sound endtimer 60", "stopmusic", "music counter"}) expected.push_back(s);
  EXPECT_THAT(Heard(startCall), ElementsAreArray(expected));
  // Index 2 + 7 skips the two start calls and the tick sounds of 12 down to 6. The value 5 comes
  // seven seconds after the first tick: 2 + 7 = 9 s.
  EXPECT_NEAR(rt.audio.calls[startCall + 2 + 7].at - start, 9.0, 2.5 / 60) << "the ambient clip on tick 5";

  std::vector<std::string> countdown;
  for (auto& line : log.Lines())
    if (line.rfind("Countdown: ", 0) == 0) countdown.push_back(line);
  std::vector<std::string> want;
  for (int value = 12; value >= 1; --value) want.push_back("Countdown: " + std::to_string(value));
  EXPECT_EQ(countdown, want);

  EXPECT_FALSE(counter->iscounting);
  // Zero stands for no routine: the end must clear the handle as well as the flag, and hand the
  // input back for editing.
  EXPECT_EQ(counter->counterRoutine, 0u);
  EXPECT_EQ(input->value(), "0");
  EXPECT_TRUE(input->object().GetComponent<ClickArea>()->enabled());
}

// The ring round the number: full until the start, then down with every value shown, sliding
// over most of the second so it drains steadily; a pause keeps it where it is.
TEST_F(CounterTest, TheRingRoundTheNumberDrainsWithTheSecondsAndAPauseKeepsIt) {
  Sprite* ring = panel->FindChild("Ring")->GetComponent<Sprite>();
  ASSERT_TRUE(ring && ring->radial);
  // Steps until the counter shows the value, for at most 600 frames, so a countdown that stalls
  // fails instead of looping for ever. ASSERT_EQ here leaves just the lambda; the test itself goes
  // on.
  auto until = [&](int value) {
    for (int i = 0; i < 600 && counter->counter != value; ++i) rt.Step();
    ASSERT_EQ(counter->counter, value);
  };
  counter->SetDefaultTimer(4);
  rt.Step();
  EXPECT_FLOAT_EQ(ring->fillAmount, 1.0f);
  Start();
  rt.Advance(0.5);
  EXPECT_FLOAT_EQ(ring->fillAmount, 1.0f) << "four of four seconds left";
  until(3);
  // The value has just gone from 4 to 3, so the ring slides from 1 towards 3/4: after 0.4 s it is
  // in between, after 0.95 s it has arrived.
  rt.Advance(0.4);
  EXPECT_GT(ring->fillAmount, 0.76f) << "on its way";
  EXPECT_LT(ring->fillAmount, 0.99f);
  rt.Advance(0.55);
  EXPECT_NEAR(ring->fillAmount, 0.75f, 1e-4);
  until(2);
  // The pause comes in the frame where 2 appears, before the slide down from 0.75 is over. The
  // ring must still settle at 2/4 and then stay there.
  counter->PauseCount();
  rt.Advance(2.0);
  EXPECT_NEAR(ring->fillAmount, 0.5f, 1e-4) << "paused at two of four";
  // Sets the limit to 4 again, because a pause writes the remaining value into the input and the
  // next start would go on from 2.
  counter->SetDefaultTimer(4);
  Start();
  rt.Advance(0.95);
  EXPECT_FLOAT_EQ(ring->fillAmount, 1.0f) << "a new countdown starts full";
  until(0);
  rt.Advance(1.0);
  EXPECT_FLOAT_EQ(ring->fillAmount, 0.0f) << "empty at the end";
}

// An ambient clip belongs to the values with value % 8 == 5. From 21 those are 21, 13 and 5, heard
// 2, 10 and 18 seconds after the start; counts from 4 or 1 pass no such value.
TEST_F(CounterTest, AmbientClipsPlayOnTheTicksThatLeaveFiveDividedByEight) {
  const std::map<int, std::vector<int>> cases = {{13, {13, 5}}, {21, {21, 13, 5}}, {4, {}}, {1, {}}};
  for (auto& [startValue, ambientTicks] : cases) {
    counter->SetDefaultTimer(startValue);
    Start();
    // The end comes at startValue + 2, so the extra half second lets each countdown finish before
    // the next case starts.
    rt.Advance(startValue + 2.5);
    std::vector<testing::Matcher<double>> want;
    for (int v : ambientTicks) want.push_back(Near(2.0 + (startValue - v)));
    std::vector<double> got;
    for (size_t i = startCall; i < rt.audio.calls.size(); ++i)
      if (rt.audio.calls[i].name == "Ambientales") got.push_back(rt.audio.calls[i].at - start);
    EXPECT_THAT(got, ElementsAreArray(want)) << "start value " << startValue;
  }
}

TEST_F(CounterTest, AStartValueOfZeroOrLessPlaysTheStartCueAndEndsAfterTwoSecondsWithoutTicks) {
  for (int startValue : {0, -3}) {
    moments.clear();
    // The challenge's limit is cleared too; otherwise a start value of 0 would be replaced by it.
    // The fields are set directly, without going through the input.
    counter->maininitialCounter = 0;
    counter->initialCounter = startValue;
    Start();
    EXPECT_EQ(label->text, std::to_string(startValue));
    rt.Advance(3);
    EXPECT_TRUE(When("count").empty());
    // The two-second wait still applies, and the end follows where the first tick would have been.
    EXPECT_THAT(When("end"), ElementsAre(Near(2.0)));
    EXPECT_THAT(Heard(startCall),
                ElementsAre("stop", "sound starttimer 100", "stop", "sound endtimer 60", "stopmusic", "music counter"));
  }
}

TEST_F(CounterTest, AZeroStartValueFallsBackToTheChallengesOwnLimit) {
  counter->initialCounter = 0;
  counter->maininitialCounter = 30;
  Start();
  EXPECT_EQ(counter->initialCounter, 30);
  EXPECT_EQ(label->text, "30");
}

TEST_F(CounterTest, ToggleInTheFirstTwoSecondsPausesWithTheStartValueInTheInput) {
  counter->SetDefaultTimer(20);
  // Emptied so that the "20" checked below can only have been written by the pause. An empty field
  // is not read as a number, so the start value stays 20.
  input->SetValue("");
  Start();
  rt.Advance(1);
  counter->ToogleCounter();
  EXPECT_FALSE(counter->iscounting);
  EXPECT_EQ(input->value(), "20");
  EXPECT_THAT(When("paused"), ElementsAre(Near(1.0)));
  EXPECT_EQ(Heard(startCall).back(), "stopmusic");
  rt.Advance(5);
  EXPECT_TRUE(When("count").empty()) << "a paused countdown does not go on by itself";
  EXPECT_EQ(panel->FindChild("Start/Label")->GetComponent<Label>()->text, "Iniciar");
}

// The restart comes 4.5 s in, after three ticks. The new routine waits its own two seconds and
// ticks once within the next 2.5 s, which makes four. An old routine still running would have
// added ticks for 12 and 11.
TEST_F(CounterTest, StartWhileTickingStartsAfreshFromTheInitialValue) {
  counter->SetDefaultTimer(15);
  Start();
  rt.Advance(4.5);  // ticks 15, 14, 13 so far
  const size_t restartCall = rt.audio.calls.size();
  counter->StartCount();
  EXPECT_EQ(label->text, "15");
  EXPECT_EQ(When("play").size(), 2u);
  EXPECT_THAT(Heard(restartCall), ElementsAre("stop", "sound starttimer 100"));
  rt.Advance(2.5);
  EXPECT_EQ(label->text, "15") << "the old routine no longer counts";
  EXPECT_EQ(When("count").size(), 4u);
}

// The pause after 9, 8, 7 writes 7 into the input, and that change moves initialCounter to 7 while
// the challenge's limit stays 9. The second toggle therefore counts from 7 and ends nine seconds
// later. The end writes 0, which the next start takes as no value of its own, so it returns to 9.
TEST_F(CounterTest, AfterAPauseTheNextStartGoesOnFromTheRemainingValueAndAfterTheEndFromTheChallenge) {
  // The prefab binds the input's change to UpdateInitalCount, so the value the pause writes back counts.
  counter->SetDefaultTimer(9);
  Start();
  rt.Advance(4.5);  // ticks 9, 8, 7
  counter->ToogleCounter();
  EXPECT_EQ(input->value(), "7");
  EXPECT_EQ(counter->initialCounter, 7);
  counter->ToogleCounter();
  EXPECT_EQ(label->text, "7");
  rt.Advance(10);
  EXPECT_EQ(input->value(), "0");
  counter->StartCount();
  EXPECT_EQ(label->text, "9") << "input 0 falls back to the challenge's limit";
}

TEST_F(CounterTest, InputTextIsReadOnlyWhenItIsAWholeNumber) {
  counter->SetDefaultTimer(40);
  input->SetValue("");
  counter->UpdateInitalCount();
  EXPECT_EQ(counter->initialCounter, 40);
  // No explicit call this time: the change of the field alone must bring the new value in.
  input->SetValue("25");
  EXPECT_EQ(counter->initialCounter, 25);
  // Letters have to be let in for this case. "2x" must be refused as a whole, not read as 2.
  input->digitsOnly = false;
  input->SetValue("2x");
  EXPECT_EQ(counter->initialCounter, 25);
}

TEST_F(CounterTest, AStartValueTheInputCannotShowIsStillTheOneThatCounts) {
  // The field holds up to three digits: -5 shows as 5 and 1000 as 100, yet the value stays.
  for (auto [value, shown] : {std::pair{-5, "5"}, std::pair{1000, "100"}}) {
    // Setting the field fires its change binding, which on its own would read back 5 or 100. The
    // value passed in has to win over what the field shows.
    counter->SetDefaultTimer(value);
    EXPECT_EQ(input->value(), shown);
    EXPECT_EQ(counter->initialCounter, value);
    EXPECT_EQ(counter->maininitialCounter, value);
    EXPECT_EQ(label->text, std::to_string(value)) << "the big counter shows it at once";
  }
  // The loop above ended with 1000, so the negative value is set again before the start.
  counter->SetDefaultTimer(-5);
  Start();
  rt.Advance(3);
  EXPECT_TRUE(When("count").empty()) << "a negative start ends at once, without ticks";
  EXPECT_THAT(When("end"), ElementsAre(Near(2.0)));
  // What the player types afterwards counts as typed.
  input->SetValue("12");
  EXPECT_EQ(counter->initialCounter, 12);
  EXPECT_EQ(label->text, "12");
}

// By 3.5 s two ticks have come. Switching the panel off drops the routine without the pause hook
// and leaves iscounting true, so the next toggle takes the countdown for a running one and pauses
// it; a further toggle would be needed to start.
TEST_F(CounterTest, SwitchedOffMidCountTheRoutineIsAbandonedAndTheNextToggleFirstPauses) {
  counter->SetDefaultTimer(10);
  Start();
  rt.Advance(3.5);
  panel->SetActive(false);
  rt.Advance(3);
  panel->SetActive(true);
  EXPECT_EQ(When("count").size(), 2u);
  EXPECT_TRUE(When("paused").empty());
  EXPECT_TRUE(counter->iscounting);
  counter->ToogleCounter();
  EXPECT_EQ(When("paused").size(), 1u);
  EXPECT_FALSE(counter->iscounting);
}

// The code's timer goes into both the start value and the challenge's limit, so a later fall back
// from 0 returns to the found challenge's time.
TEST_F(CounterTest, AFoundChallengeSetsTheTimeLimitWhileThePanelIsOn) {
  Registry::Add<QRScannerManager>("QRScannerManager");
  Object* catalogue = rt.Create("Catalogue");
  auto* manager = catalogue->AddComponent<QRScannerManager>();
  rt.Step();
  panel->SetActive(false);
  panel->SetActive(true);  // subscribes again, now that the catalogue exists
  QRCodeData code;
  code.id = "QVSITU0007";
  code.timer = 45;
  manager->OnQRFound.Invoke(code);
  EXPECT_EQ(counter->initialCounter, 45);
  EXPECT_EQ(counter->maininitialCounter, 45);
  EXPECT_EQ(input->value(), "45");
  panel->SetActive(false);
  code.timer = 60;
  manager->OnQRFound.Invoke(code);
  EXPECT_EQ(counter->initialCounter, 45) << "detached while the panel is off";
}

TEST_F(CounterTest, TweenColorTakesARandomColourOfTheList) {
  Object* go = panel->FindChild("Start");
  auto* tween = go->AddComponent<ColorTween>();
  // Off beforehand, so that finding it enabled later shows that TweenColor switched it on.
  tween->SetEnabled(false);
  counter->colors.clear();
  counter->TweenColor(go);
  EXPECT_FALSE(tween->enabled()) << "no colours, no animation";
  // With a single colour in the list the random choice has one possible outcome, which can be
  // compared exactly.
  counter->colors = {Color{0.1f, 0.2f, 0.3f, 1}};
  counter->TweenColor(go);
  EXPECT_TRUE(tween->enabled());
  EXPECT_EQ(tween->to, (Color{0.1f, 0.2f, 0.3f, 1}));
}

// Adds the video manager after the base constructor has spawned the panel. Where() and Layout()
// reduce five buttons to short words, so a whole layout is compared in one go.
class LayoutTest : public CounterTest {
 protected:
  LayoutTest() { video = rt.Create("Video")->AddComponent<VideoPlayerManager>(); }
  // Where each button is: "1", "2" (in a row, shown) or "out" (beside the rows, hidden).
  std::string Where(Object* button) const {
    // A button's row and its visibility should agree. "1 hidden", "2 hidden" and "beside, shown"
    // appear in no expected layout, so a button that was moved but not switched, or the reverse,
    // fails the comparison.
    if (button->parent() == &counter->gridButons->object()) return button->activeSelf() ? "1" : "1 hidden";
    if (button->parent() == &counter->gridButons2->object()) return button->activeSelf() ? "2" : "2 hidden";
    return button->activeSelf() ? "beside, shown" : "out";
  }
  std::vector<std::string> Layout() const {
    return {Where(counter->btn_VideoDame3), Where(counter->btn_Videoempujon), Where(counter->btn_dice),
            Where(counter->btn_6Seg), Where(counter->btn_30Seg)};
  }
  VideoPlayerManager* video = nullptr;
};

TEST_F(LayoutTest, ButtonsFollowTheKindOfGame) {
  using L = std::vector<std::string>;
  // Entries follow Layout(): dame3, empujon, die, 6 s, 30 s. The empty kind and an unknown one get
  // the same layout as the timers: the die in the first row and both presets in the second.
  const std::vector<std::pair<std::string, L>> table = {
      {"dame3", {"1", "out", "1", "2", "out"}},  {"empujon", {"out", "1", "out", "out", "2"}},
      {"timers", {"out", "out", "1", "2", "2"}}, {"notimer", {"out", "out", "1", "2", "2"}},
      {"", {"out", "out", "1", "2", "2"}},       {"anything", {"out", "out", "1", "2", "2"}},
  };
  // One panel goes through the whole table, so each layout must also undo the one before:
  // "empujon" has to take out the dame3 button, the die and the 6 s preset.
  for (auto& [kind, layout] : table) {
    video->typevideocall = kind;
    counter->SetVideoMenuPlayer();
    EXPECT_EQ(Layout(), layout) << "\"" << kind << "\"";
  }
  // Re-laid out at once: the shown buttons of a row sit side by side, centred.
  video->typevideocall = "dame3";
  counter->SetVideoMenuPlayer();
  // Two shown buttons stand 220 apart, at -110 and 110 round the centre; a button alone in its row
  // stands at 0.
  EXPECT_FLOAT_EQ(counter->btn_VideoDame3->transform.position.x, -110);
  EXPECT_FLOAT_EQ(counter->btn_dice->transform.position.x, 110);
  EXPECT_FLOAT_EQ(counter->btn_6Seg->transform.position.x, 0);
}

TEST_F(LayoutTest, EmpujonOffersItsVideoOnceThenOnlyTheDie) {
  video->typevideocall = "empujon";
  counter->SetVideoMenuPlayer();
  EXPECT_EQ(Layout(), (std::vector<std::string>{"out", "1", "out", "out", "2"}));
  // The prefab's empujon button counts a use and lays the panel out again.
  ASSERT_TRUE(ClickObject(*counter->btn_Videoempujon));
  EXPECT_EQ(counter->counterempujon, 1);
  // With the one use spent, the video and the 30 s preset both go and the die comes back, although
  // the kind of game is still "empujon".
  EXPECT_EQ(Layout(), (std::vector<std::string>{"out", "out", "1", "out", "out"}));
  counter->IncreaseCounter();
  EXPECT_EQ(counter->counterempujon, 1) << "counts one use at most";
  // Resets the use count and also clears the video manager's call type, so the next layout no
  // longer follows "empujon".
  counter->SetCounter();
  EXPECT_EQ(counter->counterempujon, 0);
  EXPECT_EQ(video->typevideocall, "");
}

TEST_F(CounterTest, PresetButtonsStartTheirCountdown) {
  Object* six = counter->btn_6Seg;
  // Switched on by hand, since no layout has been run in this test to show the button.
  six->SetActive(true);
  ASSERT_TRUE(ClickObject(*six));
  EXPECT_EQ(counter->initialCounter, 6);
  EXPECT_EQ(label->text, "6");
  EXPECT_TRUE(counter->iscounting);
}

}  // namespace
