/*
 * Loads scenes and prefabs from JSON and checks the objects, field values, references and bindings
 * that result, and the errors that broken input gives. The tests write files under a temporary
 * assets root or spawn JSON straight from a string, then find objects by path in the runtime. The
 * assets root is shared by the whole process, so the fixture saves it, points it at its own folder
 * and puts it back afterwards. The captured log shows what a failed load reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/math.h"
#include "support/runtime.h"
#include "test_components.h"

namespace fs = std::filesystem;

namespace {
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestComponents();
    previousRoot_ = Assets::Root();
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("qb_scene_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "prefabs");
    Assets::SetRoot(dir_);
  }
  void TearDown() override {
    // The root is put back before the folder goes, so it does not name a deleted folder.
    Assets::SetRoot(previousRoot_);
    fs::remove_all(dir_);
  }
  // The stream is a temporary that closes at the end of the statement, so a load on the next line
  // reads the whole text. A failed open goes unreported, so relative must lie in a folder that
  // SetUp made.
  void Write(const std::string& relative, const std::string& text) { std::ofstream(dir_ / relative) << text; }
  fs::path dir_;
  fs::path previousRoot_;
  TestRuntime rt;
  LogCapture log;
};

// A refers to B/Inner, which comes later in the text, so references can be resolved only once the
// objects exist. An operation may be named with its component type, as in "Probe.Take", or
// without, as in "Ping".
const char* kGood = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "label": "a", "number": 3, "words": ["x", "y"],
                                "other": "@B/Inner",
                                "OnPing": [{"target": "@B/Inner", "call": "Ping"}],
                                "OnNumber": [{"target": "@B/Inner", "call": "Probe.Take"},
                                             {"target": "@B/Inner", "call": "TakeText", "arg": "hola"}]}]},
  {"name": "B", "children": [{"name": "Inner", "components": [{"type": "Probe", "label": "inner"}]}]}
]})";

TEST_F(SceneTest, LoadsFieldsReferencesAndBindings) {
  Write("scenes/good.json", kGood);
  ASSERT_TRUE(rt.engine.LoadSceneNow("good"));
  EXPECT_EQ(rt.engine.ActiveSceneName(), "good");
  auto* a = rt.engine.Find("A")->GetComponent<Probe>();
  auto* inner = rt.engine.Find("B/Inner")->GetComponent<Probe>();
  EXPECT_EQ(a->number, 3);
  EXPECT_EQ(a->words, (std::vector<std::string>{"x", "y"}));
  // "@B/Inner" names an object while the field holds a Ref<Probe>, so the loader has to find the
  // Probe on that object.
  EXPECT_EQ(a->other, inner);
  a->OnPing.Raise();
  a->OnNumber.Raise(9);
  EXPECT_EQ(inner->pings, 1);
  EXPECT_EQ(inner->lastArg, 9) << "a binding without arg passes the raised value";
  EXPECT_EQ(inner->lastText, "hola") << "a constant arg wins over the raised value";
}

TEST_F(SceneTest, ArgFromReadsTheFieldWhenRaised) {
  rt.Spawn(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "label": "a", "number": 1,
       "OnPing": [{"target": "@B", "call": "Take", "argFrom": "@A:Probe.number"}]}]},
    {"name": "B", "components": [{"type": "Probe"}]}]})");
  auto* a = rt.engine.Find("A")->GetComponent<Probe>();
  // The scene sets number to 1. A binding that had read the field at load would pass 1, not 5.
  a->number = 5;
  a->OnPing.Raise();
  EXPECT_EQ(rt.engine.Find("B")->GetComponent<Probe>()->lastArg, 5);
}

TEST_F(SceneTest, BrokenScenesFailWithOneLineNamingFileObjectAndKeyAndTheOpenSceneStays) {
  Write("scenes/good.json", kGood);
  ASSERT_TRUE(rt.engine.LoadSceneNow("good"));
  // expect is a piece of the error line, sought anywhere in it; the file name is checked on its
  // own. A nested object is reported by its path, as 'X/Y'. 1e300 is valid JSON but too large for
  // an int, a float or a coordinate, so it must be refused by range and not by syntax.
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"{not json", "not valid JSON"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "object 'X': key 'type': unknown type Nope"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "colour": 1}]}]})", "object 'X': key 'colour'"},
      {R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Probe", "number": "many"}]}]}]})",
       "object 'X/Y': key 'number'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "other": "@Missing"}]}]})",
       "object 'X': key 'other': no object at @Missing"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "OnPing": [{"target": "@X", "call": "Fly"}]}]}]})",
       "object 'X': key 'OnPing': no operation Fly"},
      {R"({"objects": [{"name": "X", "prefab": "absent"}]})", "object 'X': key 'prefab'"},
      // Found by fuzzing: each ended in an uncaught exception or an undefined conversion.
      {R"({"objects": [{"name": 5}]})", "key 'name': expected a text"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "number": 1e300}]}]})",
       "object 'X': key 'number': number out of range"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "ratio": -1e300}]}]})",
       "object 'X': key 'ratio': number out of range"},
      {R"({"objects": [{"name": "X", "position": [1e300, 0]}]})", "object 'X': key 'position': number out of range"},
  };
  for (auto& c : cases) {
    Write("scenes/bad.json", c.text);
    // Clearing the log on each pass makes the one error counted below belong to this case.
    log.Clear();
    EXPECT_FALSE(rt.engine.LoadSceneNow("bad")) << c.text;
    auto errors = log.Lines(LogLevel::Error);
    // This asserts rather than expects because the next lines index errors[0].
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_NE(errors[0].find("bad.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.expect), std::string::npos) << errors[0];
    // The name and an object of the good scene are both checked, since a load that tore the old
    // scene down before failing could still leave its name.
    EXPECT_EQ(rt.engine.ActiveSceneName(), "good");
    EXPECT_NE(rt.engine.Find("B/Inner"), nullptr);
  }
  // Both texts have six characters after the '#', so a length check alone would let them through;
  // C number parsers such as strtol also accept a leading sign or space.
  EXPECT_THROW(nlohmann::json("#-1ffff").get<Color>(), std::invalid_argument);
  EXPECT_THROW(nlohmann::json("# 1ffff").get<Color>(), std::invalid_argument);
  log.Clear();
  EXPECT_FALSE(rt.engine.LoadSceneNow("nowhere"));
  EXPECT_EQ(log.Lines(LogLevel::Error), (std::vector<std::string>{"Scene 'nowhere': no such scene"}));
}

TEST_F(SceneTest, PrefabsExpandWithOverrides) {
  Write("prefabs/panel.json", R"({"name": "Panel", "components": [{"type": "Probe", "number": 7}],
                                  "children": [{"name": "Label", "components": [{"type": "Probe"}]}]})");
  // The instance is laid over the prefab, components matched by type and children by name. Its
  // Probe merges with the prefab's, so Mine has one Probe with number 7 from the prefab and its
  // own label. Label merges likewise and takes number 2, while Extra, which the prefab lacks, is
  // added.
  Write("scenes/p.json", R"({"objects": [{"name": "Root", "children": [{"prefab": "panel", "name": "Mine",
      "components": [{"type": "Probe", "label": "mine"}],
      "children": [{"name": "Label", "components": [{"type": "Probe", "number": 2}]}, {"name": "Extra"}]}]}]})");
  ASSERT_TRUE(rt.engine.LoadSceneNow("p"));
  ASSERT_NE(rt.engine.Find("Root/Mine/Label"), nullptr);
  ASSERT_NE(rt.engine.Find("Root/Mine/Extra"), nullptr);
  auto* mine = rt.engine.Find("Root/Mine")->GetComponent<Probe>();
  EXPECT_EQ(mine->number, 7) << "fields the instance does not name come from the prefab";
  EXPECT_EQ(mine->label, "mine");
  EXPECT_EQ(rt.engine.Find("Root/Mine/Label")->GetComponent<Probe>()->number, 2);
  EXPECT_EQ(rt.engine.Find("Root/Mine")->GetComponents<Probe>().size(), 1u);
  // Objects spawned in code expand prefabs too, and "@.." names the parent.
  auto spawned = rt.Spawn(R"({"name": "Host", "children": [{"prefab": "panel", "name": "P2",
      "children": [{"name": "Label", "components": [{"type": "Probe", "other": "@.."}]}]}]})");
  ASSERT_EQ(spawned.size(), 1u);
  Object* p2 = rt.engine.Find("Host/P2");
  ASSERT_NE(p2, nullptr);
  // The Probe on P2 comes from the prefab alone, so this reference can be resolved only after the
  // prefab has been expanded.
  EXPECT_EQ(rt.engine.Find("Host/P2/Label")->GetComponent<Probe>()->other, p2->GetComponent<Probe>());
}

TEST_F(SceneTest, BackgroundLoadSwapsInOnALaterFrame) {
  Write("scenes/good.json", kGood);
  Write("scenes/other.json", R"({"objects": [{"name": "Other"}]})");
  ASSERT_TRUE(rt.engine.LoadSceneNow("good"));
  rt.engine.LoadSceneAsync("other");
  EXPECT_EQ(rt.engine.ActiveSceneName(), "good");
  // The number of frames a background load takes is not fixed, so the test steps until the name
  // changes. A must be gone by then: the new scene replaces the old one and does not join it.
  ASSERT_TRUE(rt.StepUntil([&] { return rt.engine.ActiveSceneName() == "other"; }));
  EXPECT_NE(rt.engine.Find("Other"), nullptr);
  EXPECT_EQ(rt.engine.Find("A"), nullptr);
}

TEST_F(SceneTest, LoadAtEndOfFrameAndCopiesOfTemplatesResolveRelativeReferences) {
  auto roots = rt.Spawn(R"({"objects": [{"name": "Templates", "active": false, "children": [
      {"name": "Item", "components": [{"type": "Probe", "other": "@./Label"}],
       "children": [{"name": "Label", "components": [{"type": "Probe", "label": "label"}]}]}]},
      {"name": "Grid"}]})");
  Object* item = rt.engine.Find("Templates/Item");
  Object* copy = rt.engine.Instantiate(*item, rt.engine.Find("Grid"));
  ASSERT_NE(copy, nullptr);
  // The inactive flag sits on Templates, not on Item, so a copy placed under Grid is active at
  // once.
  EXPECT_TRUE(copy->ActiveInHierarchy());
  // "@./Label" starts from the object that holds the reference. The copy must therefore point to
  // its own Label, not to the template's.
  EXPECT_EQ(copy->GetComponent<Probe>()->other, copy->FindChild("Label")->GetComponent<Probe>());
}
TEST_F(SceneTest, AKeptObjectsReferencesIntoASceneReadEmptyOnceThatSceneIsGone) {
  Write("scenes/first.json", R"({"objects": [
    {"name": "Keep", "components": [{"type": "Manager", "probe": "@Room/Thing", "place": "@Room"}]},
    {"name": "Room", "children": [{"name": "Thing", "components": [{"type": "Probe"}]}]}]})");
  Write("scenes/second.json", R"({"objects": [{"name": "Room"}]})");
  ASSERT_TRUE(rt.engine.LoadSceneNow("first"));
  // Manager keeps its object across scenes from OnCreated on, so this pointer stays usable after
  // the second load.
  Manager* kept = Manager::Instance();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->probe.get(), rt.engine.Find("Room/Thing")->GetComponent<Probe>());
  EXPECT_EQ(kept->place.get(), rt.engine.Find("Room"));
  ASSERT_TRUE(rt.engine.LoadSceneNow("second"));
  // Asserted before kept is read again: a different instance would mean that the old pointer is
  // dead.
  ASSERT_EQ(Manager::Instance(), kept);
  EXPECT_EQ(kept->probe.get(), nullptr);
  EXPECT_FALSE(kept->place) << "a new object of the same name is not the old one";
  EXPECT_TRUE(rt.engine.Find("Room"));
  // The same holds for a component removed while its object stays.
  kept->place = rt.engine.Find("Room");
  auto* probe = rt.engine.Find("Room")->AddComponent<Probe>();
  kept->probe = probe;
  rt.engine.Find("Room")->RemoveComponent(probe);
  rt.Step();
  EXPECT_FALSE(kept->probe);
  // Only the reference to the component empties; place points to the object, which is still there.
  EXPECT_TRUE(kept->place);
}

TEST_F(SceneTest, AComponentWhoseServiceNobodyProvidedFailsTheLoadNamingBoth) {
  Write("scenes/needs.json", R"({"objects": [{"name": "Host", "components": [{"type": "UsesThing"}]}]})");
  EXPECT_FALSE(rt.engine.LoadSceneNow("needs"));
  ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u);
  EXPECT_NE(log.Lines(LogLevel::Error)[0].find(
                "object 'Host': key 'type': UsesThing needs the service IThing, which nobody provided"),
            std::string::npos)
      << log.Lines(LogLevel::Error)[0];
  // Spawning reports the same lack by returning an empty list.
  EXPECT_TRUE(
      rt.engine.Spawn(nlohmann::json::parse(R"({"objects": [{"components": [{"type": "UsesThing"}]}]})")).empty());
  struct Thing : IThing {
  } thing;
  // scope is declared after thing and so is destroyed first, which keeps the service alive for as
  // long as it is provided.
  ServiceScope<IThing> scope(&thing);
  // The same file loads now, so the need is checked at each load and an earlier failure is not
  // remembered.
  EXPECT_TRUE(rt.engine.LoadSceneNow("needs"));
}

}  // namespace
