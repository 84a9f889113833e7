/*
 * Tests trigger events, requests for further frames, collider scaling and the pose maths. The
 * fixture attaches a Bullet-backed physics system to a test engine; tests place objects by hand or
 * from JSON, advance the runtime and compare the lines a probe component wrote down. A moved
 * object is noticed at the next step, while switching one off is reported immediately. The last
 * test calls the pose functions directly, without stepping anything.
 */
#include "platform/physics/physics_system.h"
#include "platform/physics/bullet/bullet_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/pose.h"
#include "support/runtime.h"

void RegisterPhysicsComponents();

namespace {

// Writes down the trigger moments it gets.
class TriggerProbe : public Component {
 public:
  // Lines in order of arrival, as "enter tag/name"; an object without a tag leaves the part before
  // the slash empty.
  std::vector<std::string> seen;

 protected:
  void OnTriggerEntered(Object& other) override { seen.push_back("enter " + other.tag + "/" + other.name); }
  void OnTriggerExited(Object& other) override { seen.push_back("exit " + other.tag + "/" + other.name); }
};

using Lines = std::vector<std::string>;

class PhysicsSystemTest : public testing::Test {
 protected:
  // Must run before Spawn, whose JSON names component types such as "Collider".
  void SetUp() override { RegisterPhysicsComponents(); }
  TestRuntime rt;
  // Declared after rt because it is built on rt.engine; members are destroyed in reverse, so it
  // also goes first.
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};

  // Makes a trigger cube of side 2 at the origin, reaching from -1 to 1 on each axis; the
  // distances in the tests are measured against that.
  Object* Volume() {
    Object* v = rt.Create("Volume");
    auto* c = v->AddComponent<Collider>();
    c->isTrigger = true;
    c->size = {2, 2, 2};
    v->SetActive(false);  // fields first, then join the world
    v->SetActive(true);
    return v;
  }
};

TEST_F(PhysicsSystemTest, TriggerObjectsComponentsHearWhoEntersAndLeaves) {
  Object* volume = Volume();
  auto* probe = volume->AddComponent<TriggerProbe>();
  // At x = 5 the die spans 4.5 to 5.5 and its marker sits at 5.45, both well outside the volume.
  auto roots = rt.Spawn(R"({"name": "Dice", "tag": "dice", "position": [5, 0, 0],
      "components": [{"type": "Collider", "size": [1, 1, 1]}],
      "children": [{"name": "3", "tag": "faces", "position": [0.45, 0, 0],
                    "components": [{"type": "Collider", "shape": "sphere", "radius": 0.05}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  Object* dice = roots[0];
  auto* markerProbe = dice->FindChild("3")->AddComponent<TriggerProbe>();
  rt.Step();
  EXPECT_TRUE(probe->seen.empty());

  // The marker follows its parent: moving the die brings both in.
  dice->transform.position = {0, 0, 0};
  rt.Step();
  // Two separate lines, because the child's collider counts as an object of its own and not as
  // part of the die.
  EXPECT_EQ(probe->seen, (Lines{"enter dice/Dice", "enter faces/3"}));
  EXPECT_EQ(markerProbe->seen, (Lines{"enter /Volume"})) << "the other side hears it too";
  // Staying inside must not raise the enter event again.
  rt.Step(5);
  EXPECT_EQ(probe->seen.size(), 2u);

  // Turning the die 180 degrees about y takes the marker to x = -0.45: still inside.
  dice->transform.rotation = {0, 180, 0};
  // The die now spans 0.9 to 1.9 and still overlaps the volume's edge at 1. The turned marker is
  // at 1.4 - 0.45 = 0.95, so neither leaves.
  dice->transform.position = {1.4f, 0, 0};  // the die pokes out; its marker at 0.95 stays in
  rt.Step();
  EXPECT_EQ(probe->seen.size(), 2u);
  dice->transform.rotation = {0, 0, 0};  // marker at 1.85: out
  rt.Step();
  // Only the marker has left: at 1.4 + 0.45 = 1.85 it is beyond the edge, while the die itself
  // still overlaps.
  EXPECT_EQ(probe->seen.back(), "exit faces/3");
}

TEST_F(PhysicsSystemTest, MovingCollidersAskForTheNextFrameAndStillOnesDoNot) {
  Volume();
  auto roots = rt.Spawn(R"({"name": "Dice", "tag": "dice", "position": [5, 0, 0],
      "components": [{"type": "Collider", "size": [1, 1, 1]}]})");
  // Lets the newly added colliders settle, so that the later request can only come from the move.
  rt.Step(3);
  EXPECT_FALSE(rt.engine.NextFrameDue().soon);
  roots[0]->transform.position = {0, 0, 0};
  rt.Step();
  EXPECT_TRUE(rt.engine.NextFrameDue().soon) << "it moved and entered";
  rt.Step();
  EXPECT_FALSE(rt.engine.NextFrameDue().soon) << "a step with nothing moving, nothing raised";
}

TEST_F(PhysicsSystemTest, AColliderSwitchedOffInsideLeavesAtOnce) {
  Object* volume = Volume();
  auto* probe = volume->AddComponent<TriggerProbe>();
  auto roots = rt.Spawn(R"({"name": "5", "tag": "faces",
      "components": [{"type": "Collider", "shape": "sphere", "radius": 0.1}]})");
  rt.Step();
  ASSERT_EQ(probe->seen, Lines{"enter faces/5"});
  roots[0]->SetActive(false);
  // Checked without a step in between: the exit comes from SetActive itself, not from the next
  // simulation step.
  EXPECT_EQ(probe->seen, (Lines{"enter faces/5", "exit faces/5"}));
  roots[0]->SetActive(true);
  rt.Step();
  EXPECT_EQ(probe->seen.back(), "enter faces/5");
  // A switched-off trigger hears nothing.
  probe->SetEnabled(false);
  // The sphere really leaves here, but the disabled probe must not record it, so the count stays
  // at enter, exit, enter.
  roots[0]->transform.position = {9, 0, 0};
  rt.Step();
  EXPECT_EQ(probe->seen.size(), 3u);
}

TEST_F(PhysicsSystemTest, CollidersGrowWithTheirObjectsScaleAsAPanelPopsIn) {
  // The marker sits 0.1 off the volume's centre, inside its 0.15 half size at any common scale.
  auto roots = rt.Spawn(R"({"name": "Panel", "scale": [0.5, 0.5, 0.5], "children": [
      {"name": "Volume", "position": [0, 0, 0.45], "components": [{"type": "Collider", "isTrigger": true, "size": [0.3, 0.3, 0.3]}]},
      {"name": "1", "tag": "faces", "position": [0.1, 0, 0.45], "components": [{"type": "Collider", "shape": "sphere", "radius": 0.02}]},
      {"name": "2", "tag": "faces", "position": [0, 0.45, 0], "components": [{"type": "Collider", "shape": "sphere", "radius": 0.02}]}]})");
  auto* probe = roots[0]->FindChild("Volume")->AddComponent<TriggerProbe>();
  rt.Step();
  // At scale 0.5 the volume's half size is 0.075 and marker 1 is 0.05 from its centre, so inside.
  // Marker 2 is 0.225 away in y and in z, so outside.
  EXPECT_EQ(probe->seen, Lines{"enter faces/1"});
  roots[0]->transform.scale = {2, 2, 2};
  rt.Step(3);
  // At scale 2 marker 1 is 0.2 from the centre and the half size is 0.3. Had the volume kept its
  // old size, an exit would have been recorded.
  EXPECT_EQ(probe->seen, Lines{"enter faces/1"}) << "the volume grew with its panel";
  const int volume = roots[0]->FindChild("Volume")->GetComponent<Collider>()->Id();
  // Full size 0.3 times scale 2 is 0.6, and the world stores half of that.
  EXPECT_FLOAT_EQ(physics.World().Find(volume)->halfExtents.x, 0.3f);
}

TEST(Pose, EulerAnglesRoundTripAndComposeThroughParents) {
  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{-80, 170, -45}, Vec3{45, -135, 90}, Vec3{0, 0, 0}}) {
    Vec3 back = EulerFromQuat(QuatFromEuler(e));
    PhysicsQuat a = QuatFromEuler(e), b = QuatFromEuler(back);
    // Different Euler angles can describe the same turn, so quaternions are compared instead. q
    // and -q are also the same rotation, hence the absolute value of the dot product.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << e.x << " " << e.y << " " << e.z;
  }
  // Z first, then X, then Y: (1,0,0) turned z 90 -> (0,1,0), then x 90 -> (0,0,1), then y 90 -> (1,0,0).
  Vec3 v = Rotate(QuatFromEuler({90, 90, 90}), {1, 0, 0});
  EXPECT_NEAR(v.x, 1, 1e-5f);
  EXPECT_NEAR(v.y, 0, 1e-5f);
  EXPECT_NEAR(v.z, 0, 1e-5f);

  Object parent("P");
  parent.transform.position = {1, 2, 3};
  parent.transform.rotation = {0, 90, 0};
  parent.transform.scale = {2, 2, 2};
  Object* c = parent.AddChild("C");
  c->transform.position = {1, 0, 0};
  // The parent's scale applies first, then its rotation, then its position: (1,0,0) becomes
  // (2,0,0), then (0,0,-2), and adding (1,2,3) gives (1,2,1).
  PhysicsPose p = WorldPose(*c);
  EXPECT_NEAR(p.position.x, 1, 1e-5f);
  EXPECT_NEAR(p.position.y, 2, 1e-5f);
  EXPECT_NEAR(p.position.z, 1, 1e-5f);  // (2,0,0) turned 90 about y is (0,0,-2)
}

}  // namespace
