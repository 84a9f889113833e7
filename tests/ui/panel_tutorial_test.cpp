/*
 * Runs the tutorial panel in a real scene and judges it by three traces: the hooks it fires, the
 * audio calls it makes and the step tweens it sets going. Spawn stores the completion flag before
 * it builds the scene, so the panel finds that flag on its first step of the runtime. After that
 * first run PlaySequence or SkipSequence moves it on, and Played reads which steps went in or out.
 * Moves can be told apart only if the tweens of the call before have finished, so Played also runs
 * the clock on.
 */
#include "ui/panel_tutorial.h"

#include <string>
#include <vector>

#include "platform/savegame/temp_save_game.h"
#include "profile/components.h"
#include "profile/game_data_manager.h"
#include "toolkit/panel.h"
#include "toolkit/tween.h"
#include "toolkit/tween_player.h"
#include "ui_fixture.h"

namespace {

class TutorialTest : public UiTest {
 protected:
  TutorialTest() { RegisterProfileComponents(); }

  // A tutorial of `steps` steps, each fading in forward and out backward, after a manager.
  void Spawn(int steps, bool completed = false) {
    DataGame settings;
    settings.isTutorialCompleted = completed;
    ASSERT_TRUE(save.Store().Save("setdat", settings));
    // The tweens start disabled, so an enabled one can only have been set going by the panel.
    // Played relies on this.
    auto fading = [] {
      return nlohmann::json::parse(R"([{"type": "Panel", "alpha": 0}, {"type": "AlphaTween", "from": 0, "to": 1,
          "duration": 0.2, "enabled": false}, {"type": "TweenPlayer"}])");
    };
    // Made as arrays explicitly: with zero steps a default json value would be written as null,
    // not as an empty list.
    nlohmann::json children = nlohmann::json::array(), refs = nlohmann::json::array();
    for (int i = 0; i < steps; ++i) {
      std::string name = StepName(i);
      children.push_back({{"name", name}, {"components", fading()}});
      refs.push_back("@Tutorial/" + name);
    }
    nlohmann::json components = fading();
    components.push_back({{"type", "PanelTutorial"}, {"tweens", refs}});
    nlohmann::json tutorialObject = {{"name", "Tutorial"}, {"components", components}, {"children", children}};
    rt.Spawn(nlohmann::json{
        {"objects", {R"({"name": "GameData", "components": [{"type": "GameDataManager"}]})"_json, tutorialObject}}}
                 .dump());
    tutorial = Get<PanelTutorial>("Tutorial");
    ASSERT_TRUE(tutorial);
    // Attached before the first step of the runtime; later, the hooks of the first run would be
    // missed.
    tutorial->OnTutorialStart.AddListener([this] { hooks.push_back("start"); });
    tutorial->OnStartSequence.AddListener([this] { hooks.push_back("sequence"); });
    tutorial->OnTutorialComplete.AddListener([this] { hooks.push_back("complete"); });
    tutorial->OnLastStep.AddListener([this] { hooks.push_back("last"); });
  }
  static std::string StepName(int i) {
    std::string name = "S";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "S" + text
    name += std::to_string(i);
    return name;
  }
  Tween* StepTween(int i) { return Get<Tween>("Tutorial/" + StepName(i)); }
  // What one call did: the steps it played in and out, seen on their tweens once the last call's
  // tweens had finished.
  struct Moves {
    std::vector<int> in, out;
  };
  // Reads the tweens first and advances afterwards: half a second outlasts the 0.2 s fades, so
  // nothing of this call is left running for the next. When step 1 replaces step 0, in is {1} and
  // out is {0}.
  Moves Played(int steps) {
    Moves m;
    for (int i = 0; i < steps; ++i) {
      Tween* t = StepTween(i);
      if (t->enabled()) (t->forward() ? m.in : m.out).push_back(i);
    }
    rt.Advance(0.5);
    return m;
  }
  // Asks the store and not the panel, so it proves that the completion was saved.
  bool StoredCompleted() { return save.Store().Load<DataGame>("setdat")->isTutorialCompleted; }
  int Sounds() { return rt.audio.Count("sound", "posButton"); }
  std::vector<std::string> MusicCalls() {
    std::vector<std::string> out;
    for (auto& c : rt.audio.calls)
      if (c.what == "music" || c.what == "stopmusic") out.push_back(c.what + (c.name.empty() ? "" : " " + c.name));
    return out;
  }

  TempSaveGame save;
  PanelTutorial* tutorial = nullptr;
  std::vector<std::string> hooks;
};

TEST_F(TutorialTest, AFirstStartShowsThePanelAndEveryStepInTurnThenStoresTheCompletion) {
  Spawn(3);
  // index is the value after the call, the step to play next: 1 once step 0 shows, 3 while the
  // last step shows, 0 again on completion.
  struct Row {
    std::vector<int> in, out;
    int index;
    std::vector<std::string> hooks, music;
  };
  // The first row is the tutorial's first run; each later one a call of PlaySequence.
  const Row rows[] = {
      {{0}, {}, 1, {"start", "sequence"}, {"music tutorial"}},
      {{1}, {0}, 2, {}, {}},
      {{2}, {1}, 3, {"last"}, {}},
      {{}, {2}, 0, {"complete"}, {"stopmusic"}},
  };
  for (size_t r = 0; r < std::size(rows); ++r) {
    SCOPED_TRACE("call " + std::to_string(r));
    // Cleared for each row, so that a row compares the traces of one call only.
    hooks.clear();
    rt.audio.calls.clear();
    if (r == 0) {
      rt.Step();  // first run
      EXPECT_TRUE(Get<Tween>("Tutorial")->enabled() && Get<Tween>("Tutorial")->forward()) << "panel comes in";
    } else {
      tutorial->PlaySequence();
    }
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(tutorial->index, rows[r].index);
    EXPECT_EQ(hooks, rows[r].hooks);
    EXPECT_EQ(MusicCalls(), rows[r].music);
    // Showing the last step (row 2) does not store the completion; only the call that fades it out
    // does.
    EXPECT_EQ(StoredCompleted(), r == 3);
    Moves m = Played(3);
    EXPECT_EQ(m.in, rows[r].in);
    EXPECT_EQ(m.out, rows[r].out);
  }
  EXPECT_FLOAT_EQ(Get<Panel>("Tutorial/S2")->alpha, 0.0f) << "the last step has left";

  // Played again after completion: from the first step, with its music.
  hooks.clear();
  rt.audio.calls.clear();
  tutorial->PlaySequence();
  EXPECT_EQ(hooks, std::vector<std::string>{"sequence"});
  EXPECT_EQ(MusicCalls(), std::vector<std::string>{"music tutorial"});
  EXPECT_EQ(tutorial->index, 1);
  EXPECT_EQ(Played(3).in, std::vector<int>{0});
}

TEST_F(TutorialTest, AnEmptyTutorialPlaysItsMusicAndSoundAndCompletesAtOnce) {
  Spawn(0);
  rt.Step();
  EXPECT_EQ(hooks, (std::vector<std::string>{"start", "sequence", "complete"}));
  EXPECT_EQ(MusicCalls(), (std::vector<std::string>{"music tutorial", "stopmusic"}));
  EXPECT_EQ(Sounds(), 1);
  EXPECT_EQ(tutorial->index, 0);
  EXPECT_TRUE(StoredCompleted());
}

TEST_F(TutorialTest, ACompletedTutorialStaysOffScreenAndSilent) {
  Spawn(3, true);
  rt.Step();
  EXPECT_TRUE(hooks.empty());
  EXPECT_TRUE(rt.audio.calls.empty());
  EXPECT_FALSE(Get<Tween>("Tutorial")->enabled());
  EXPECT_EQ(tutorial->index, 0);
}

TEST_F(TutorialTest, SkippingCompletesFromTheStepShowing) {
  Spawn(3);
  rt.Step();
  tutorial->PlaySequence();  // step 1 shows
  Played(3);
  hooks.clear();
  rt.audio.calls.clear();
  // index is 2 here while step 1 is on screen, so the step to fade out is the one before index.
  tutorial->SkipSequence();
  Moves m = Played(3);
  EXPECT_TRUE(m.in.empty());
  EXPECT_EQ(m.out, std::vector<int>{1});
  EXPECT_EQ(hooks, std::vector<std::string>{"complete"});
  EXPECT_EQ(MusicCalls(), std::vector<std::string>{"stopmusic"});
  EXPECT_EQ(Sounds(), 1);
  EXPECT_EQ(tutorial->index, 0);
  EXPECT_TRUE(StoredCompleted());
}

}  // namespace
