/*
 * Drives a stack of panels that are opened by template name under a canvas. A push puts a new
 * panel on top and switches off the one below; PopPanel removes the top and switches the one below
 * on again, while PopToPanel and PopToRootPanel leave it off. Removed panels are returned at once
 * and destroyed in a later step, so a test can still read them until it steps the runtime. The
 * last test covers a modal dialog that passes its choices to subscribers.
 */
#include "toolkit/tween_player.h"
#include "ui/modal_panel_controller.h"
#include "ui/panels.h"
#include "ui/ui_navigation_controller.h"
#include "ui_fixture.h"

namespace {
// Stands in for a panel's own controller and records how often it was told of a push and whether
// the payload was empty.
class Recorder : public UIPanelController {
 public:
  int pushed = 0;
  bool payloadEmpty = false;
  void OnPanelPushed(const Value& payload) override {
    ++pushed;
    payloadEmpty = payload.Empty();
  }
};

class NavigationTest : public UiTest {
 protected:
  // This is SetUp and not the constructor because ASSERT macros return from their function, which
  // a constructor does not allow.
  void SetUp() override {
    // Has to come before Spawn, since the templates below use this type name.
    Registry::Add<Recorder>("RecorderPanel");
    rt.Spawn(R"({"objects": [
      {"name": "Templates", "active": false, "children": [
        {"name": "M", "components": [{"type": "Panel"}, {"type": "RecorderPanel"}]},
        {"name": "S", "components": [{"type": "Panel"}, {"type": "RecorderPanel"}]},
        {"name": "A", "components": [{"type": "Panel"}]},
        {"name": "B", "components": [{"type": "Panel"}]},
        {"name": "C", "components": [{"type": "Panel"}]},
        {"name": "D", "components": [{"type": "Panel"}]},
        {"name": "NoPanel", "components": [{"type": "Label"}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UINavigationController",
         "rootPanelName": "M",
         "panelTemplates": ["@Templates/M", "@Templates/S", "@Templates/A", "@Templates/B", "@Templates/C",
                            "@Templates/D", "@Templates/NoPanel"]}]}]})");
    nav = Get<UINavigationController>("Canvas");
    ASSERT_NE(nav, nullptr);
  }
  // Turns popped panels into names for comparison. Call it before the next step, while the objects
  // still exist.
  std::vector<std::string> Names(const std::vector<Object*>& list) {
    std::vector<std::string> out;
    for (Object* o : list) out.push_back(o->name);
    return out;
  }
  UINavigationController* nav = nullptr;
};

TEST_F(NavigationTest, RootOpensWhenCreatedPushDeactivatesAndPopRestores) {
  // No test code has pushed anything yet: the controller opened its rootPanelName by itself during
  // Spawn.
  ASSERT_EQ(nav->panels.size(), 1u);
  Object* m = nav->topPanel();
  EXPECT_EQ(m->name, "M");
  EXPECT_EQ(m->parent(), rt.engine.Find("Canvas"));
  EXPECT_TRUE(m->ActiveInHierarchy());
  nav->PushPanel("S");
  Object* s = nav->topPanel();
  EXPECT_FALSE(m->activeSelf());
  EXPECT_TRUE(s->ActiveInHierarchy());
  auto* rec = s->GetComponent<Recorder>();
  EXPECT_EQ(rec->pushed, 1);
  EXPECT_TRUE(rec->payloadEmpty);
  EXPECT_EQ(rec->navigationController(), nav);
  // The popped panel is still a valid object here; it is gone from the canvas only after the step.
  EXPECT_EQ(nav->PopPanel(), s);
  rt.Step();
  EXPECT_EQ(rt.engine.Find("Canvas/S"), nullptr) << "a closed panel is destroyed";
  EXPECT_TRUE(m->activeSelf());
  EXPECT_EQ(nav->PopPanel(), nullptr) << "the root stays";
}

TEST_F(NavigationTest, UnknownNamesAndTemplatesWithoutPanelFailWithTheExactMessage) {
  // Three ways to fail: a name that is no template, a template that lacks a Panel component, and
  // an empty name.
  for (const char* name : {"Nope", "NoPanel", ""}) {
    try {
      nav->PushPanel(name);
      // Reached only when PushPanel did not throw.
      ADD_FAILURE() << name;
    } catch (const NavigationError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unable to find panel: '") + name + "'");
    }
  }
  // A failed push leaves the stack as it was, with only the root on it.
  EXPECT_EQ(nav->panels.size(), 1u);
  EXPECT_THROW(nav->PopToPanel("Nope"), NavigationError);
}

TEST_F(NavigationTest, PopToPanelAndPopToRoot) {
  for (const char* n : {"A", "B", "C"}) nav->PushPanel(n);
  // From M, A, B, C the panels above A go, listed from the top down: C, then B.
  EXPECT_EQ(Names(nav->PopToPanel("A")), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(nav->topPanel()->name, "A");
  EXPECT_FALSE(nav->topPanel()->activeSelf()) << "PopToPanel does not activate what it leaves on top";
  // Removes A, so the stack is back to the root alone before the next round of pushes.
  nav->PopPanel();
  for (const char* n : {"A", "B", "C", "D"}) nav->PushPanel(n);
  EXPECT_EQ(Names(nav->PopToRootPanel()), (std::vector<std::string>{"D", "C", "B", "A"}));
  ASSERT_EQ(nav->panels.size(), 1u);
  EXPECT_FALSE(nav->topPanel()->activeSelf());
  nav->PushPanel("A");
  // "S" is a known template with no open panel, so everything above the root goes. This differs
  // from an unknown name, which throws.
  EXPECT_EQ(Names(nav->PopToPanel("S")), (std::vector<std::string>{"A"})) << "a template not open closes all";
}

TEST_F(NavigationTest, ModalNavigatesOnlyToSubscribersUntilItsReverse) {
  rt.Spawn(R"({"objects": [{"name": "Modal", "components": [{"type": "ModalPanelController"}, {"type": "TweenPlayer"},
      {"type": "ScaleTween", "duration": 0.1, "from": [0, 0, 0]}]}]})");
  auto* modal = Get<ModalPanelController>("Modal");
  modal->Navigate();  // nobody listens: nothing happens
  std::vector<std::string> heard;
  auto sub = modal->OnNavigate.Subscribe([&](std::string s) { heard.push_back(s); });
  modal->TweenForward();
  modal->Navigate();
  modal->Back();
  // After the reverse starts, Navigate is no longer passed on although the subscription is still
  // there, so only "Go" and "Back" are heard.
  modal->TweenReverse();
  modal->Navigate();
  EXPECT_EQ(heard, (std::vector<std::string>{"Go", "Back"}));
}
}  // namespace
