// What a tap reaches and what the back key presses, on laid-out objects (no window, no renderer).
#include <gtest/gtest.h>

#include "app/screen_layout.h"
#include "engine/object.h"
#include "support/runtime.h"
#include "toolkit/button.h"
#include "toolkit/click_area.h"
#include "toolkit/components.h"
#include "toolkit/panel.h"

// Builds small scenes from JSON, lays them out and checks which object takes a tap, which button
// the back key presses, what order items are laid out in and where a box fits without covering a
// control. The scenes are placed around (640, 360) on a 1280x720 screen, with object positions
// added to that centre, so expected hits can be worked out by hand. Tests spawn a scene, query it,
// then change a panel, object or click area and query again. Component types have to be registered
// before the first spawn.
void RegisterUiComponents();

namespace {

class ScreenLayoutTest : public ::testing::Test {
 protected:
  // gtest calls this once, ahead of the suite's first test, while the runtime in rt is new for
  // each test.
  static void SetUpTestSuite() {
    RegisterToolkitComponents();
    RegisterUiComponents();
  }
  // Each call builds its own layout from the engine, so a tap reflects the scene as it is now and
  // not as it was at an earlier query.
  Object* Tap(float x, float y) { return ScreenLayout(rt.engine).TapTarget({x, y}); }
  Object* Find(const std::string& path) { return rt.engine.Find(path); }
  TestRuntime rt;
};

// Back spans 440 to 840 across and Front 590 to 690, so the centre lies in both and the later
// sibling wins, while (790, 510) lies in Back alone. Raised and Under share one spot. Raised comes
// first among the siblings, so only its depth of 5 can put it on top.
TEST_F(ScreenLayoutTest, ATapReachesTheTopmostRunningClickAreaOfItsLayer) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Back", "components": [{"type": "Sprite", "size": [400, 400]}, {"type": "ClickArea"}]},
      {"name": "Front", "components": [{"type": "Sprite", "size": [100, 100]}, {"type": "ClickArea"}]},
      {"name": "Raised", "position": [300, 0, 0],
       "components": [{"type": "Sprite", "size": [100, 100], "depth": 5}, {"type": "ClickArea"}]},
      {"name": "Under", "position": [300, 0, 0],
       "components": [{"type": "Sprite", "size": [100, 100]}, {"type": "ClickArea"}]},
      {"name": "Turned", "position": [-400, 0, 0], "rotation": [0, 0, 90], "scale": [2, 1, 1],
       "components": [{"type": "ClickArea", "size": [100, 20]}]}]})");
  EXPECT_EQ(Tap(640, 360), Find("Canvas/Front"));
  EXPECT_EQ(Tap(640 + 150, 360 + 150), Find("Canvas/Back"));
  EXPECT_EQ(Tap(640 + 300, 360), Find("Canvas/Raised")) << "depth lays it out last";
  // 200×20 turned upright: tall and thin.
  EXPECT_EQ(Tap(640 - 400, 360 + 90), Find("Canvas/Turned"));
  // Upright, the area spans 230 to 250 across and 260 to 460 down. Without the rotation it would
  // span 140 to 340 and 350 to 370, so this point would hit and the one before it would miss; the
  // pair checks that rotation and scale are both applied.
  EXPECT_EQ(Tap(640 - 400 + 30, 360), nullptr);

  Find("Canvas/Front")->GetComponent<ClickArea>()->SetEnabled(false);
  rt.Step();
  EXPECT_EQ(Tap(640, 360), Find("Canvas/Back")) << "within one layer a switched-off area lets the tap through";
  Find("Canvas/Back")->SetActive(false);
  rt.Step();
  // Front's area is still switched off and Back is now inactive, so nothing is left at the centre.
  EXPECT_EQ(Tap(640, 360), nullptr);
}

// A screen with a button, and a panel over it: a full-screen backdrop, a button of its own, a
// nested panel with a button, and an empty panel above everything (a stack's placeholder root).
constexpr const char* kScreens = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Screen", "components": [{"type": "Panel"}], "children": [
      {"name": "Die", "position": [300, 200, 0],
       "components": [{"type": "Sprite", "size": [180, 60]}, {"type": "ClickArea"}, {"type": "Button"}],
       "children": [{"name": "Label", "components": [{"type": "Label", "text": "Dado", "size": [170, 50]}]}]},
      {"name": "Next", "position": [-300, 200, 0],
       "components": [{"type": "Sprite", "size": [180, 60]}, {"type": "ClickArea"}, {"type": "Button"}]}]},
    {"name": "Timer", "components": [{"type": "Panel"}, {"type": "Sprite", "size": [1280, 720], "color": "#202030"}],
     "children": [
      {"name": "Start", "position": [0, -100, 0],
       "components": [{"type": "Sprite", "size": [200, 80]}, {"type": "ClickArea"}, {"type": "Button"}],
       "children": [{"name": "Label", "components": [{"type": "Label", "text": "Iniciar", "size": [190, 70]}]}]},
      {"name": "Box", "position": [-300, 200, 0], "components": [{"type": "Panel"}], "children": [
        {"name": "Inner", "components": [{"type": "Sprite", "size": [100, 40]}, {"type": "ClickArea"}]}]}]},
    {"name": "Placeholder", "components": [{"type": "Panel"}]}]})";

// The Timer's backdrop has no ClickArea, yet it stops taps from falling through to Screen.
// Placeholder comes last but has nothing to show; if it counted as the top panel, even Start would
// be out of reach.
TEST_F(ScreenLayoutTest, OnlyTheTopPanelTakesTapsAndItsBackgroundSwallowsThem) {
  rt.Spawn(kScreens);
  const float cx = 640, cy = 360;
  EXPECT_EQ(Tap(cx + 300, cy + 200), nullptr) << "the die behind the open panel's background";
  EXPECT_EQ(Tap(cx, cy + 300), nullptr) << "a blank part of the panel";
  EXPECT_EQ(Tap(cx, cy - 100), Find("Canvas/Timer/Start")) << "through its label, to the button";
  EXPECT_EQ(Tap(cx - 300, cy + 200), Find("Canvas/Timer/Box/Inner")) << "a nested panel is part of the top one";
  // x is 420 here: outside Inner, which ends at 390, but inside Next, which spans 250 to 430. A
  // null result therefore shows the backdrop at work and not an empty spot.
  EXPECT_EQ(Tap(cx - 300 + 80, cy + 200), nullptr) << "beside it the backdrop hides the screen's button";

  // Faded out, the panel is not seen: the screen below takes taps again.
  Find("Canvas/Timer")->GetComponent<Panel>()->alpha = 0;
  EXPECT_EQ(Tap(cx + 300, cy + 200), Find("Canvas/Screen/Die"));
  Find("Canvas/Timer")->GetComponent<Panel>()->alpha = 1;
  Find("Canvas/Timer")->SetActive(false);
  rt.Step();
  EXPECT_EQ(Tap(cx + 300, cy + 200), Find("Canvas/Screen/Die")) << "the empty placeholder above takes nothing";
  // With the Timer inactive, the centre falls between Next and Die, which starts at 850.
  EXPECT_EQ(Tap(cx, cy), nullptr);
}

// Menu and Volver sit in opposite corners and never overlap. What rules Menu out is Overlay's
// full-screen sprite, so the back key follows the same reach rules as a tap.
TEST_F(ScreenLayoutTest, TheBackKeyPressesTheReturnButtonATapCouldReach) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Screen", "components": [{"type": "Panel"}], "children": [
        {"name": "Menu", "position": [-560, -318, 0],
         "components": [{"type": "Sprite", "size": [140, 56]}, {"type": "ClickArea"}, {"type": "Button"},
                        {"type": "ReturnButton"}]}]},
      {"name": "Overlay", "components": [{"type": "Panel"}, {"type": "Sprite", "size": [1280, 720]}], "children": [
        {"name": "Volver", "position": [540, -318, 0],
         "components": [{"type": "Sprite", "size": [170, 56]}, {"type": "ClickArea"}, {"type": "Button"},
                        {"type": "ReturnButton"}]}]}]})");
  int menu = 0, volver = 0;
  // The counters tell which button's OnClick ran, which the return value of PressBackKey alone
  // would not show.
  Find("Canvas/Screen/Menu")->GetComponent<Button>()->OnClick.AddListener([&] { ++menu; });
  Find("Canvas/Overlay/Volver")->GetComponent<Button>()->OnClick.AddListener([&] { ++volver; });
  EXPECT_EQ(ScreenLayout(rt.engine).BackButton(), Find("Canvas/Overlay/Volver"));
  EXPECT_TRUE(PressBackKey(rt.engine));
  EXPECT_EQ(volver, 1);
  EXPECT_EQ(menu, 0) << "the menu button is under the overlay";

  Find("Canvas/Overlay")->SetActive(false);
  rt.Step();
  EXPECT_TRUE(PressBackKey(rt.engine));
  EXPECT_EQ(menu, 1);
  // Only the ClickArea is switched off; the Button and ReturnButton stay as they were. No other
  // return button is active, so the key finds nothing to press and the count stays at 1.
  Find("Canvas/Screen/Menu")->GetComponent<ClickArea>()->SetEnabled(false);
  rt.Step();
  EXPECT_FALSE(PressBackKey(rt.engine)) << "a switched-off return button is not pressed";
  EXPECT_EQ(menu, 1);
}

// Dialog is declared before Later and in an earlier canvas than Banner, so plain scene order would
// put both over it. Being modal moves it and its children to the end of the layout, past the
// canvas marked belowDialogs.
TEST_F(ScreenLayoutTest, AnOpenDialogIsOverItsCanvasAndOverlaysAndTakesTheirTaps) {
  rt.Spawn(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Menu", "components": [{"type": "Sprite", "size": [1280, 720]}]},
        {"name": "Dialog", "components": [{"type": "Panel", "modal": true}], "children": [
          {"name": "Shade", "components": [{"type": "Sprite", "size": [1280, 720], "color": "#000000e0"},
                                           {"type": "ClickArea"}]},
          {"name": "Close", "components": [{"type": "Sprite", "size": [200, 60]}, {"type": "ClickArea"}]}]},
        {"name": "Later", "position": [500, 300, 0],
         "components": [{"type": "Sprite", "size": [100, 60]}, {"type": "ClickArea"}]}]},
      {"name": "Banner", "components": [{"type": "Canvas", "background": "#00000000", "belowDialogs": true}],
       "children": [{"name": "Card", "position": [0, 310, 0],
                     "components": [{"type": "Sprite", "size": [1280, 100]}, {"type": "ClickArea"}]}]}]})");
  // Lists names from back to front, from a fresh layout on each call, so it can be repeated after
  // the scene changes.
  auto order = [&] {
    std::vector<std::string> names;
    ScreenLayout layout(rt.engine);
    for (const LayoutItem& item : layout.items()) names.push_back(item.object->name);
    return names;
  };
  EXPECT_EQ(order(),
            (std::vector<std::string>{"Canvas", "Menu", "Later", "Banner", "Card", "Dialog", "Shade", "Close"}));
  EXPECT_EQ(Tap(640, 670), Find("Canvas/Dialog/Shade")) << "the banner lies under the shade";
  // Later and Card both cover (1140, 660), so Shade has to win over a sibling and another canvas
  // at once.
  EXPECT_EQ(Tap(640 + 500, 360 + 300), Find("Canvas/Dialog/Shade")) << "and so does a later sibling";

  // Faded out or closed, the dialog no longer covers it.
  Find("Canvas/Dialog")->GetComponent<Panel>()->alpha = 0;
  // While the dialog shows, the last entry is Close; at zero alpha its items no longer end the
  // list.
  EXPECT_EQ(order().back(), "Card");
  EXPECT_EQ(Tap(640, 670), Find("Banner/Card"));
  Find("Canvas/Dialog")->GetComponent<Panel>()->alpha = 1;
  Find("Canvas/Dialog")->SetActive(false);
  rt.Step();
  EXPECT_EQ(Tap(640, 670), Find("Banner/Card"));
}

// Candidates are tried in order. A 300x60 box centred on (640, 650) spans 620 to 680 down and hits
// Bottom, at 622 to 678, so the second is taken although it overlaps Title.
TEST_F(ScreenLayoutTest, AFreeSpotCoversNoClickArea) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bottom", "position": [0, 290, 0], "components": [{"type": "Sprite", "size": [200, 56]}, {"type": "ClickArea"}]},
      {"name": "Title", "position": [0, -300, 0], "components": [{"type": "Label", "text": "Título", "size": [800, 60]}]}]})");
  ScreenLayout layout(rt.engine);
  EXPECT_EQ(layout.FreeSpot({300, 60}, {{640, 650}, {640, 46}}), (Vec2{640, 46})) << "a label is no control";
  // Centred on 550, the box ends at 580, clear of Bottom, so the first candidate is kept.
  EXPECT_EQ(layout.FreeSpot({300, 60}, {{640, 550}, {640, 46}}), (Vec2{640, 550}));
  // A box 1400 high covers Bottom from either centre.
  EXPECT_EQ(layout.FreeSpot({1280, 1400}, {{640, 360}, {640, 46}}), (Vec2{640, 360})) << "none free: the first";
}

}  // namespace
