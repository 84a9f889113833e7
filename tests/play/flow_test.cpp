// The play screens as a scene includes them, driven by operation name as the scripted driver does.
#include <gmock/gmock.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_builder.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "play/counter_manager.h"
#include "play/dice_controller.h"
#include "play_fixture.h"

namespace {

// Loads the panel through a scene description and reaches it by type and operation names, so the
// registered operations are tested along with the behaviour.
class PlayFlowTest : public PlayTest {
 protected:
  PlayFlowTest() {
    // A scene that places the timer panel (with its die) on a canvas, as the game screen opens it.
    const auto file =
        std::filesystem::temp_directory_path() / ("qb_play_scene_" + std::to_string(::getpid()) + ".json");
    // The process id in the file name keeps test processes that run at the same time from
    // overwriting each other's scene.
    std::ofstream(file) << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"prefab": "play_timer_panel"}]}]})";
    std::string error;
    auto description = SceneBuilder::ReadDescription(file, &error);
    // The file is removed before the result is checked, so a failed read leaves nothing behind.
    std::filesystem::remove(file);
    EXPECT_TRUE(description) << error;
    if (description) {
      EXPECT_TRUE(rt.engine.LoadSceneFromDescription(*description, "2-MainGameScreen"));
    }
    rt.Step();
  }
  // `call @Type.Operation ARG` of a script line.
  void Call(const std::string& type, const std::string& op, const std::string& arg = "") {
    // The argument is JSON text, so "3" arrives as a number, and an empty string means no
    // argument. A failed assertion here leaves this helper, not the calling test.
    Component* c = rt.engine.FindComponent(*Registry::Find(type));
    ASSERT_NE(c, nullptr) << type;
    const OpInfo* info = Registry::FindOp(*c, op);
    ASSERT_NE(info, nullptr) << op;
    info->call(*c, arg.empty() ? Value{} : Value::Json(arg));
  }

  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
};

TEST_F(PlayFlowTest, ThreeSecondCountdownLogsEachValueInOrder) {
  LogCapture log;
  Call("CounterManager", "SetDefaultTimer", "3");
  Call("CounterManager", "StartCount");
  // The ticks fall at 2, 3 and 4 s and the end at 5 s, within the six seconds.
  rt.Advance(6);
  std::vector<std::string> countdown;
  for (auto& line : log.Lines())
    if (line.rfind("Countdown: ", 0) == 0) countdown.push_back(line);
  EXPECT_THAT(countdown, testing::ElementsAre("Countdown: 3", "Countdown: 2", "Countdown: 1"));
  EXPECT_FALSE(rt.engine.FindComponent<CounterManager>()->iscounting);
}

TEST_F(PlayFlowTest, ARollLeavesTheDieRestingWithinThreeSeconds) {
  LogCapture log;
  Call("DiceController", "Roll");
  rt.Advance(3);
  auto* controller = DiceController::Instance();
  ASSERT_NE(controller, nullptr);
  const int face = controller->announcedFace;
  ASSERT_GE(face, 1);
  const Vec3 pose = controller->positions[face - 1]->transform.rotation;
  const Vec3 now = controller->g_dice->transform.rotation;
  // Differences of a full turn count as zero, since the spin may leave an angle a multiple of 360
  // away from the pose.
  auto wrap = [](float d) { return std::fabs(d - 360.0f * std::round(d / 360.0f)); };
  EXPECT_LT(wrap(now.x - pose.x) + wrap(now.y - pose.y) + wrap(now.z - pose.z), 0.01f);
  EXPECT_EQ(log.Count("Result Stay: " + std::to_string(face)), 1);
}

}  // namespace
