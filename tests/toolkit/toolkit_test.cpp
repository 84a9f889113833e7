/*
 * Spawns small JSON scenes into a test runtime and checks widgets, a grid and tweens from the
 * outside. A test fetches components by object path, attaches listeners to their events, then sets
 * values, clicks or advances the clock and compares counts, values and positions. Time passes only
 * when a test advances the runtime, so a listener has to be attached before the call or the
 * advance that raises its event.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/runtime.h"
#include "toolkit/button.h"
#include "toolkit/components.h"
#include "toolkit/grid.h"
#include "toolkit/popup_list.h"
#include "toolkit/slider.h"
#include "toolkit/text_input.h"
#include "toolkit/toggle.h"
#include "toolkit/tween_player.h"
#include "toolkit/value_tweens.h"

namespace {
// GoogleTest builds a new fixture for each test, so objects and listeners of one test do not reach
// the next.
class ToolkitTest : public ::testing::Test {
 protected:
  // Runs once rt is constructed and before the test body, so the component types are registered
  // before the first Spawn.
  ToolkitTest() { RegisterToolkitComponents(); }
  template <class T>
  T* Get(const std::string& path) {
    // The path must name an existing object, as the result of Find is used without a check.
    return rt.engine.Find(path)->GetComponent<T>();
  }
  TestRuntime rt;
};

TEST_F(ToolkitTest, SettingAWidgetToItsValueRaisesNoChange) {
  rt.Spawn(R"({"objects": [
    {"name": "S", "components": [{"type": "Slider"}]}, {"name": "T", "components": [{"type": "Toggle"}]},
    {"name": "P", "components": [{"type": "PopupList", "items": ["Español", "English"]}]},
    {"name": "I", "components": [{"type": "TextInput", "characterLimit": 4, "digitsOnly": true}]}]})");
  // One counter serves all four widgets, so the total at the end has to be one change from each.
  int changes = 0;
  Get<Slider>("S")->OnValueChanged.AddListener([&](const float&) { ++changes; });
  Get<Toggle>("T")->OnValueChanged.AddListener([&](const bool&) { ++changes; });
  Get<PopupList>("P")->OnValueChanged.AddListener([&](const std::string&) { ++changes; });
  Get<TextInput>("I")->OnChange.AddListener([&](const std::string&) { ++changes; });
  Get<Slider>("S")->SetValue(0.3f);
  Get<Slider>("S")->SetValue(0.3f);
  Get<Toggle>("T")->SetValue(true);
  Get<Toggle>("T")->SetValue(true);
  Get<PopupList>("P")->SetValue("English");
  Get<PopupList>("P")->SetValue("English");
  Get<PopupList>("P")->SetValue("Klingon");  // not an item
  // The letter goes first and the cut to four comes second: "12a345" becomes "12345", then "1234".
  // Cutting first would leave "123", and the next call with "1234" would count as a fifth change.
  Get<TextInput>("I")->SetValue("12a345");
  Get<TextInput>("I")->SetValue("1234");
  // One change each from slider, toggle, list and text input; the repeated values and the unknown
  // item add nothing.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(Get<TextInput>("I")->value(), "1234") << "digits only, cut to the limit";
  EXPECT_EQ(Get<PopupList>("P")->value(), "English");
}

TEST_F(ToolkitTest, ClicksReachButtonsOnlyThroughARunningClickArea) {
  auto roots =
      rt.Spawn(R"({"name": "B", "components": [{"type": "ClickArea"}, {"type": "Button"}, {"type": "Toggle"}]})");
  int clicks = 0;
  Get<Button>("B")->OnClick.AddListener([&] { ++clicks; });
  EXPECT_TRUE(ClickObject(*roots[0]));
  EXPECT_TRUE(Get<Toggle>("B")->value()) << "a toggle flips on a click";
  // The button itself stays enabled here: switching off the click area alone is enough to stop the
  // click, and so is switching off the whole object below.
  Get<ClickArea>("B")->SetEnabled(false);
  EXPECT_FALSE(ClickObject(*roots[0]));
  Get<ClickArea>("B")->SetEnabled(true);
  roots[0]->SetActive(false);
  EXPECT_FALSE(ClickObject(*roots[0]));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ToolkitTest, GridLaysOutActiveChildrenAndCopiesTemplates) {
  auto roots = rt.Spawn(R"({"objects": [
    {"name": "Template", "active": false, "components": [{"type": "Label", "text": "x"}]},
    {"name": "G", "components": [{"type": "Grid", "cell": [100, 50], "maxPerLine": 2}],
     "children": [{"name": "a"}, {"name": "b"}, {"name": "hidden", "active": false}, {"name": "c"}]}]})");
  auto* grid = Get<Grid>("G");
  grid->Reposition();
  auto pos = [&](const char* n) { return rt.engine.Find(std::string("G/") + n)->transform.position; };
  // Three active children at two per line make two columns and two rows, centred on the grid: x is
  // -50 or 50 for cells 100 wide, y is -25 or 25 for cells 50 high, with the first row at the
  // smaller y.
  EXPECT_EQ(pos("a"), (Vec3{-50, -25, 0}));
  EXPECT_EQ(pos("b"), (Vec3{50, -25, 0}));
  // The inactive child takes no cell, so "c" is third and opens the second row.
  EXPECT_EQ(pos("c"), (Vec3{-50, 25, 0}));
  // The template is inactive, but its copy has to come out active. It is the fourth active child
  // and fills the last cell of the second row with no call of Reposition.
  Object* copy = grid->AddFromTemplate(*roots[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ActiveInHierarchy());
  EXPECT_EQ(copy->transform.position, (Vec3{50, 25, 0})) << "laid out at once";
}

TEST_F(ToolkitTest, TweensPlayForwardAndBackAndReportFinishedAfterSwitchingOff) {
  rt.Spawn(R"({"name": "W", "components": [{"type": "Widget"},
      {"type": "AlphaTween", "duration": 0.5, "from": 0, "to": 1, "enabled": false},
      {"type": "PositionTween", "duration": 0.5, "delay": 0.5, "to": [100, 0, 0], "enabled": false},
      {"type": "TweenPlayer"}]})");
  auto* player = Get<TweenPlayer>("W");
  int done = 0;
  bool tweenOffWhenFinished = false;
  auto* alpha = Get<AlphaTween>("W");
  // Read inside the callback, because a check after Advance could not tell whether the tween went
  // off before or after it reported.
  alpha->OnFinished.AddListener([&] { tweenOffWhenFinished = !alpha->enabled(); });
  player->OnFinished.AddListener([&] { ++done; });
  player->PlayForward();
  // At 0.6 s the alpha tween (0.5 s) is over, while the position tween has waited 0.5 s and moved
  // for about 0.1 s. The player may report only after the slower one, at about 1 s.
  rt.Advance(0.6);
  EXPECT_FLOAT_EQ(Get<Widget>("W")->color.a, 1.0f);
  EXPECT_TRUE(tweenOffWhenFinished);
  EXPECT_LT(rt.engine.Find("W")->transform.position.x, 20) << "the delay holds the position tween";
  EXPECT_EQ(done, 0);
  rt.Advance(0.6);
  EXPECT_FLOAT_EQ(rt.engine.Find("W")->transform.position.x, 100);
  EXPECT_EQ(done, 1);
  player->PlayReverse();
  rt.Advance(0.6);
  EXPECT_FLOAT_EQ(Get<Widget>("W")->color.a, 0.0f);
  rt.Advance(0.6);  // the delay applies again to each new play
  EXPECT_FLOAT_EQ(rt.engine.Find("W")->transform.position.x, 0);
  EXPECT_EQ(done, 2);
}

TEST_F(ToolkitTest, PopAndBounceEasingsOvershootOrLandAndEndExactlyOnTheTarget) {
  // Samples of a 1-second position tween from 0 to 100 with each easing, every tenth of a second.
  auto run = [&](const std::string& method) {
    // The tween is not disabled in the JSON, so it plays from the spawn on with no call to start
    // it.
    rt.Spawn(R"({"name": "T", "components": [{"type": "PositionTween", "duration": 1, "to": [100, 0, 0],
        "method": ")" +
             method + R"("}]})");
    std::vector<float> xs;
    // Ten samples at 0.1 to 1.0 s, so the last one falls at the end of the run and should sit on
    // the target.
    for (int i = 0; i < 10; ++i) {
      rt.Advance(0.1);
      xs.push_back(rt.engine.Find("T")->transform.position.x);
    }
    // Every run uses the name "T". The old object is destroyed and a frame stepped, so that Find
    // in the next run gets the new one.
    Object::Destroy(rt.engine.Find("T"));
    rt.Step();
    return xs;
  };
  auto pop = run("easeOutBack");
  EXPECT_GT(*std::max_element(pop.begin(), pop.end()), 105) << "a pop overshoots";
  EXPECT_NEAR(pop.back(), 100, 0.5);
  auto bounce = run("bounce");
  int risesAfterFalls = 0;
  // Counts the turning points from falling to rising; samples 80, 60, 75 would count as one. It
  // starts at 2 because each test needs the two samples before it.
  for (size_t i = 2; i < bounce.size(); ++i)
    risesAfterFalls += bounce[i - 1] < bounce[i - 2] && bounce[i] > bounce[i - 1];
  EXPECT_GE(risesAfterFalls, 1) << "it comes back up after landing";
  EXPECT_LE(*std::max_element(bounce.begin(), bounce.end()), 100.5) << "never past the table";
  EXPECT_NEAR(bounce.back(), 100, 0.5);
}
}  // namespace
