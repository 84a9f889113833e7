/*
 * Moves colliders through a BulletWorld and checks which triggers report them. A test adds shapes
 * with Add, places them with SetPose and calls Step, which returns what entered or left since the
 * previous Step. Inside then gives a trigger's present contents. Remove is the exception to this
 * order, since it returns the exits it causes itself.
 */
#include "platform/physics/bullet/bullet_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

PhysicsPose At(float x, float y, float z) { return {{x, y, z}, {}}; }

// The quaternion holds the half angle, hence 360 instead of 180 in the conversion to radians.
// Dividing by the axis length lets callers pass an unnormalised axis such as (1, 0.1, 0), but the
// axis must not be zero. For (0, 0, 1) and 90 degrees it gives about {0, 0, 0.707, 0.707}.
PhysicsQuat AxisAngle(float ax, float ay, float az, float degrees) {
  const float n = std::sqrt(ax * ax + ay * ay + az * az);
  const float h = degrees * 3.14159265f / 360.0f;
  const float s = std::sin(h) / n;
  return {ax * s, ay * s, az * s, std::cos(h)};
}

ColliderDesc Sphere(std::string tag, std::string name, float r = 0.05f) {
  ColliderDesc d;
  d.tag = std::move(tag);
  d.name = std::move(name);
  d.shape = ColliderShape::Sphere;
  d.radius = r;
  return d;
}

// Half extents reach from the centre to each side, so {1, 1, 1} is a box two units wide.
ColliderDesc TriggerBox(PhysicsVec3 half) {
  ColliderDesc d;
  d.tag = "volume";
  d.name = "Trigger";
  d.halfExtents = half;
  d.trigger = true;
  return d;
}

// Keeps the order of the events, so comparing with Lines also checks their order. Handles and
// owners are left out and need their own checks.
std::vector<std::string> Describe(const std::vector<TriggerEvent>& events) {
  std::vector<std::string> out;
  for (auto& e : events) out.push_back((e.entered ? "enter " : "exit ") + e.otherTag + "/" + e.otherName);
  return out;
}

using Lines = std::vector<std::string>;

TEST(PhysicsWorld, EntersAndExitsAreReportedOnceWithTheOthersTagAndName) {
  BulletWorld world;
  int owner = 7;
  ColliderDesc t = TriggerBox({1, 1, 1});
  t.owner = &owner;
  const int trigger = world.Add(t, At(0, 0, 0));
  const int ball = world.Add(Sphere("faces", "4", 0.2f), At(5, 0, 0));
  EXPECT_TRUE(world.Step().empty());

  world.SetPose(ball, At(0.5f, 0, 0));
  auto events = world.Step();
  EXPECT_EQ(Describe(events), Lines{"enter faces/4"});
  EXPECT_EQ(events[0].trigger, trigger);
  EXPECT_EQ(events[0].other, ball);
  EXPECT_EQ(events[0].triggerOwner, &owner);
  EXPECT_TRUE(world.Step().empty()) << "staying inside is not a new entry";
  EXPECT_EQ(world.Inside(trigger), std::vector<int>{ball});

  world.SetPose(ball, At(0, 3, 0));
  EXPECT_EQ(Describe(world.Step()), Lines{"exit faces/4"});
  EXPECT_TRUE(world.Inside(trigger).empty());
}

TEST(PhysicsWorld, InsideMeansTouchingTheShapeNotItsBoundingBox) {
  BulletWorld world;
  // A box turned 45 degrees: its bounding box reaches corners the box itself does not.
  ColliderDesc t = TriggerBox({1, 1, 1});
  // The turned box has its corners on the x and y axes at about 1.414. A point is inside when |x|
  // + |y| is at most that: 1.3 + 1.3 = 2.6 is far outside, 1.35 + 0 is inside.
  const int trigger = world.Add(t, {{0, 0, 0}, AxisAngle(0, 0, 1, 45)});
  const int inCorner = world.Add(Sphere("faces", "1", 0.05f), At(1.3f, 1.3f, 0));  // in the box's AABB only
  const int onEdge = world.Add(Sphere("faces", "2", 0.05f), At(1.35f, 0, 0));      // inside the turned box
  world.Step();
  EXPECT_EQ(world.Inside(trigger), std::vector<int>{onEdge});
  (void)inCorner;
}

TEST(PhysicsWorld, ATeleportedColliderLeavesAtOnceDespiteStaleBroadphasePairs) {
  BulletWorld world;
  const int trigger = world.Add(TriggerBox({0.5f, 0.5f, 0.5f}), At(0, 0, 0));
  const int a = world.Add(Sphere("faces", "1"), At(0, 0, 0));
  // The box top is at 0.5 and this ball reaches down to 0.75, so it starts outside.
  const int b = world.Add(Sphere("faces", "2"), At(0, 0.8f, 0));
  world.Step();
  for (int i = 0; i < 4; ++i) {
    world.SetPose(a, At(0, 0.8f, 0));
    world.SetPose(b, At(0, 0, 0));
    // Exits come before entries whichever ball leaves: here the one added first, in the second
    // half of the round the one added later.
    EXPECT_EQ(Describe(world.Step()), (Lines{"exit faces/1", "enter faces/2"}));
    world.SetPose(a, At(0, 0, 0));
    world.SetPose(b, At(0, 0.8f, 0));
    EXPECT_EQ(Describe(world.Step()), (Lines{"exit faces/2", "enter faces/1"}));
  }
  EXPECT_EQ(world.Inside(trigger), std::vector<int>{a});
}

TEST(PhysicsWorld, RemovingAColliderInsideReportsItsExitAtOnce) {
  BulletWorld world;
  const int trigger = world.Add(TriggerBox({1, 1, 1}), At(0, 0, 0));
  const int ball = world.Add(Sphere("dice", "Dice"), At(0, 0, 0));
  const int other = world.Add(TriggerBox({1, 1, 1}), At(0, 0, 0));
  auto entries = world.Step();
  ASSERT_EQ(Describe(entries), (Lines{"enter dice/Dice", "enter dice/Dice"})) << "triggers ignore each other";
  EXPECT_EQ(entries[0].trigger, trigger);
  EXPECT_EQ(entries[1].trigger, other);
  // Taking away a trigger that still holds the ball reports no exit.
  EXPECT_TRUE(world.Remove(other).empty());
  // The exit is handed over here, and the following Step must not report it again.
  auto exits = world.Remove(ball);
  EXPECT_EQ(Describe(exits), Lines{"exit dice/Dice"});
  EXPECT_TRUE(world.Step().empty());
  EXPECT_TRUE(world.Inside(trigger).empty());
  EXPECT_EQ(world.Find(ball), nullptr);
  EXPECT_TRUE(world.Remove(ball).empty());
}

// A cube of side 1 with face markers just inside the centre of each face, turned as a die is, and a
// flat volume above it: the one marker inside must be the face that points up.
TEST(PhysicsWorld, OnlyTheUpwardFaceMarkerOfATurnedCubeIsInsideTheVolumeAboveIt) {
  struct Face {
    const char* name;
    PhysicsVec3 local;
  };
  const Face faces[] = {{"1", {0, 0.45f, 0}},  {"6", {0, -0.45f, 0}}, {"2", {0, 0, 0.45f}},
                        {"5", {0, 0, -0.45f}}, {"3", {0.45f, 0, 0}},  {"4", {-0.45f, 0, 0}}};
  struct Case {
    PhysicsQuat turn;
    const char* up;
  };
  const Case cases[] = {
      {{}, "1"},
      {AxisAngle(1, 0, 0, 180), "6"},
      {AxisAngle(1, 0, 0, -90), "2"},
      {AxisAngle(1, 0, 0, 90), "5"},
      {AxisAngle(0, 0, 1, 90), "3"},
      {AxisAngle(0, 0, 1, -90), "4"},
      {AxisAngle(0, 1, 0, 37), "1"},      // turning about the up axis keeps the same face up
      {AxisAngle(1, 0.1f, 0, 170), "6"},  // nearly upside down
  };
  BulletWorld world;
  // The volume spans y from 0.33 to 0.57 and 0.3 to each side, so a marker at height 0.45 is
  // inside while those on the side faces, at height 0, are not.
  const int volume = world.Add(TriggerBox({0.3f, 0.12f, 0.3f}), At(0, 0.45f, 0));
  std::vector<int> markers;
  for (auto& f : faces) markers.push_back(world.Add(Sphere("faces", f.name), At(0, -9, 0)));
  // Computes t = 2(q × v) and then v + w·t + q × t, which holds for unit quaternions only. Face 3
  // turned 90 degrees about z goes from (0.45, 0, 0) to (0, 0.45, 0).
  auto rotate = [](PhysicsQuat q, PhysicsVec3 v) {
    // v' = q v q*, written out
    const float tx = 2 * (q.y * v.z - q.z * v.y), ty = 2 * (q.z * v.x - q.x * v.z), tz = 2 * (q.x * v.y - q.y * v.x);
    return PhysicsVec3{v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
                       v.z + q.w * tz + (q.x * ty - q.y * tx)};
  };
  for (auto& c : cases) {
    // All six markers move before the single Step, so the old top face leaves and the new one
    // enters together.
    for (std::size_t i = 0; i < markers.size(); ++i)
      world.SetPose(markers[i], {rotate(c.turn, faces[i].local), c.turn});
    world.Step();
    auto inside = world.Inside(volume);
    ASSERT_EQ(inside.size(), 1u) << "up should be " << c.up;
    EXPECT_EQ(world.Find(inside[0])->name, c.up);
  }
}

}  // namespace
