/*
 * Checks the order in which components are created, enabled, first run, updated, disabled and
 * destroyed, as the engine steps through frames. Probes write each event with their label to a
 * shared journal, which the fixture empties before each test, and the tests compare it whole, so
 * missing, additional or swapped events fail. Clearing it between steps separates what happens at
 * once from what waits for a frame.
 */
#include <gtest/gtest.h>

#include "support/runtime.h"
#include "test_components.h"

namespace {
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestComponents();
    Journal().clear();
  }
  TestRuntime rt;
};

TEST_F(LifecycleTest, SpawnedTreeIsCreatedThenEnabledThenFirstRunThenFrames) {
  rt.Spawn(R"({"name": "P", "components": [{"type": "Probe", "label": "p"}],
              "children": [{"name": "C", "components": [{"type": "Probe", "label": "c"}]},
                           {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]}]})");
  // Creation finishes for the whole active tree before the first enable, so a component being
  // enabled can count on the others existing. The inactive child leaves no entry.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.created", "c.created", "p.enabled", "c.enabled"}));
  Journal().clear();
  rt.Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.first", "c.first", "p.frame", "c.frame"}));
  Journal().clear();
  rt.Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.frame", "c.frame"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
  auto roots = rt.Spawn(R"({"name": "P", "active": false, "components": [{"type": "Probe", "label": "p"}]})");
  rt.Step();
  EXPECT_TRUE(Journal().empty());
  roots[0]->SetActive(true);
  // Activation creates and enables within the call itself; the first run waits for the next frame.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.created", "p.enabled"}));
  roots[0]->SetActive(false);
  roots[0]->SetActive(true);
  rt.Step();
  // Created and first run happen once, however often the object is switched.
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"p.created", "p.enabled", "p.disabled", "p.enabled", "p.first", "p.frame"}));
}

TEST_F(LifecycleTest, DisablingParentDisablesChildrenAndDestroyIsDeferred) {
  auto roots = rt.Spawn(R"({"name": "P", "components": [{"type": "Probe", "label": "p"}],
              "children": [{"name": "C", "components": [{"type": "Probe", "label": "c"}]}]})");
  rt.Step();
  Journal().clear();
  roots[0]->SetActive(false);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.disabled", "c.disabled"}));
  Journal().clear();
  roots[0]->SetActive(true);
  // Only marks the object: it is hidden from Find at once, but gets one more frame before it is
  // disabled and destroyed, parent before child.
  Object::Destroy(roots[0]);
  EXPECT_NE(rt.engine.Find("P"), roots[0]) << "a destroyed object is no longer found";
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.enabled", "c.enabled"}));
  Journal().clear();
  rt.Step();
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"p.frame", "c.frame", "p.disabled", "c.disabled", "p.destroyed", "c.destroyed"}));
}

TEST_F(LifecycleTest, QuitReachesEveryCreatedComponent) {
  rt.Spawn(R"({"name": "P", "components": [{"type": "Probe", "label": "p"}]})");
  Journal().clear();
  rt.engine.Quit();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.quit"}));
  EXPECT_TRUE(rt.engine.QuitRequested());
}

TEST_F(LifecycleTest, ComponentSwitchedOffGetsNoFramesAndFirstRunWaitsForIt) {
  auto roots = rt.Spawn(R"({"name": "P", "components": [{"type": "Probe", "label": "p", "enabled": false}]})");
  rt.Step(2);
  // A component switched off is still created with its object; only enabling, first run and frames
  // are held back.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.created"}));
  roots[0]->GetComponent<Probe>()->SetEnabled(true);
  rt.Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.created", "p.enabled", "p.first", "p.frame"}));
}

TEST_F(LifecycleTest, SecondSingletonDestroysItsObjectAndKeptManagerSurvivesSceneLoads) {
  // The extra braces make arrays: objects holds one object, whose components list holds one
  // Manager with value 1.
  nlohmann::json scene = {{"objects", {{{"name", "M"}, {"components", {{{"type", "Manager"}, {"value", 1}}}}}}}};
  ASSERT_TRUE(rt.engine.LoadSceneFromDescription(scene, "a"));
  Manager* first = Manager::Instance();
  ASSERT_NE(first, nullptr);
  // Differs from the scene's 1, so a manager replaced or reset by the second load would show.
  first->value = 42;
  ASSERT_TRUE(rt.engine.LoadSceneFromDescription(scene, "b"));
  // The duplicate's object is destroyed at the end of a frame, so the count below needs this step
  // first.
  rt.Step();
  EXPECT_EQ(Manager::Instance(), first);
  EXPECT_EQ(Manager::Instance()->value, 42);
  int managers = 0;
  for (Component* c : rt.engine.AllComponents())
    if (dynamic_cast<Manager*>(c)) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(rt.engine.ActiveSceneName(), "b");
}
}  // namespace
