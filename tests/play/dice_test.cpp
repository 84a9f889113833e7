/*
 * Tests the die at two levels. The detector tests hand made-up markers straight to the trigger
 * handlers, so the outcome depends on which markers are inside and on the controller's rolling and
 * announcedFace, not on physics. The prefab tests roll the packaged die through Bullet and compare
 * its final pose, sound, reported face and label. The drawing tests turn the die by hand and
 * inspect the vertices and triangles the view produces.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/random.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "play/dice_controller.h"
#include "play/dice_trigger_manager.h"
#include "play/dice_view.h"
#include "play_fixture.h"
#include "toolkit/label.h"
#include "toolkit/mesh.h"
#include "toolkit/value_tweens.h"

namespace {

// The face detector fed by hand: markers are plain objects with a tag and a name.
class FaceDetectorTest : public PlayTest {
 protected:
  FaceDetectorTest() {
    controller = rt.Create("Controller")->AddComponent<DiceController>();
    detector = rt.Create("Trigger")->AddComponent<DiceTriggerManager>();
    detector->OnFaceUp.AddListener([this] { ++faceUps; });
    rt.Step();
  }
  // The tag selects how the detector treats the object and the name carries the face number. Every
  // call creates a new object, so a test that needs the same marker to enter and leave must keep
  // the reference.
  Object& Marker(const std::string& name, const std::string& tag = "faces") {
    Object* o = rt.Create(name);
    o->tag = tag;
    return *o;
  }
  // The check lasts maxTimer seconds from the event that started it; the extra tenth carries the
  // run past its end.
  void SettleCheck() { rt.Advance(detector->maxTimer + 0.1); }

  DiceController* controller = nullptr;
  DiceTriggerManager* detector = nullptr;
  int faceUps = 0;
};

TEST_F(FaceDetectorTest, OneMarkerInsideAtTheEndOfTheCheckIsTheFaceUp) {
  LogCapture log;
  controller->rolling = true;
  detector->OnTriggerEntered(Marker("3"));
  SettleCheck();
  EXPECT_EQ(faceUps, 1);
  EXPECT_EQ(detector->lastFace, 3);
  EXPECT_TRUE(log.Contains("face Enter: 3"));
  EXPECT_EQ(log.Count("Result Stay: 3"), 1);
  // The controller has not announced face 3 here, which is the case where the detector itself
  // plays the dice3 group.
  EXPECT_EQ(rt.audio.Count("random", "dice3"), 1) << "no roll announced it, so the detector does";
  EXPECT_FALSE(controller->rolling);
  // A finished check leaves no routine id and no elapsed time behind, so the next marker starts
  // from a clean state.
  EXPECT_EQ(detector->routineDice, 0u);
  EXPECT_EQ(detector->timerStaying, 0.0f);
}

TEST_F(FaceDetectorTest, TwoMarkersInsideMeanRollAgainAndLeaveRollingSet) {
  LogCapture log;
  controller->rolling = true;
  detector->OnTriggerEntered(Marker("2"));
  // The second marker enters while the check begun by the first is running. Both share that check,
  // hence one RollAgain line, and rolling stays set so that a later check can still report.
  detector->OnTriggerEntered(Marker("6"));
  SettleCheck();
  EXPECT_EQ(log.Count("RollAgain"), 1);
  EXPECT_EQ(faceUps, 0);
  EXPECT_TRUE(controller->rolling);
  EXPECT_EQ(rt.audio.calls.size(), 0u);
}

TEST_F(FaceDetectorTest, AMarkerEnteringTwiceIsListedOnce) {
  Object& four = Marker("4");
  detector->OnTriggerEntered(four);
  detector->OnTriggerEntered(four);
  EXPECT_EQ(detector->dicefaces, std::vector<int>{4});
  // One exit must be enough to empty the list. A leftover 4 would make the next face look like a
  // second marker inside.
  detector->OnTriggerExited(four);
  EXPECT_TRUE(detector->dicefaces.empty());
}

TEST_F(FaceDetectorTest, WithoutRollingNothingIsReportedButRollingIsCleared) {
  LogCapture log;
  controller->rolling = false;
  detector->OnTriggerEntered(Marker("5"));
  SettleCheck();
  EXPECT_EQ(faceUps, 0);
  EXPECT_FALSE(log.Contains("Result Stay"));
  EXPECT_EQ(rt.audio.calls.size(), 0u);
}

TEST_F(FaceDetectorTest, AFaceTheRollAlreadyAnnouncedIsNotSaidAgain) {
  controller->rolling = true;
  // An announcement that matches the settled face suppresses the sound alone; OnFaceUp still
  // fires.
  controller->announcedFace = 1;
  detector->OnTriggerEntered(Marker("1"));
  SettleCheck();
  EXPECT_EQ(faceUps, 1);
  EXPECT_EQ(rt.audio.calls.size(), 0u);
}

TEST_F(FaceDetectorTest, ALeavingMarkerWhileSeveralAreInsideStartsANewCheck) {
  LogCapture log;
  Object& one = Marker("1");
  detector->OnTriggerEntered(one);
  detector->OnTriggerEntered(Marker("2"));
  SettleCheck();
  ASSERT_EQ(log.Count("RollAgain"), 1);
  controller->rolling = true;
  // With two markers inside, the first check ended undecided. The exit leaves just the 2 and must
  // start another check itself, as no further marker enters to do so.
  detector->OnTriggerExited(one);
  EXPECT_NE(detector->routineDice, 0u);
  SettleCheck();
  EXPECT_EQ(log.Count("Result Stay: 2"), 1);
}

TEST_F(FaceDetectorTest, MarkersWithoutANumberAreIgnoredWithAWarning) {
  LogCapture log;
  controller->rolling = true;
  detector->OnTriggerEntered(Marker("tres"));
  // The whole name has to be a number, so "4x" is refused like "tres" and not read as 4. Neither
  // starts a check.
  detector->OnTriggerEntered(Marker("4x"));
  EXPECT_TRUE(detector->dicefaces.empty());
  EXPECT_EQ(detector->routineDice, 0u);
  EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 2u);
  detector->OnTriggerExited(Marker("tres"));
  // The die's own tag is logged on entry and exit but adds no face, so the check afterwards has
  // nothing to report.
  detector->OnTriggerEntered(Marker("Dice", "dice"));
  detector->OnTriggerExited(Marker("Dice", "dice"));
  EXPECT_TRUE(log.Contains("Dice Enter"));
  EXPECT_TRUE(log.Contains("Dice Exit"));
  SettleCheck();
  EXPECT_EQ(faceUps, 0);
}

// The packaged die: real Bullet triggers, the real poses and markers.
class DiePrefabTest : public PlayTest {
 protected:
  DiePrefabTest() {
    root = SpawnPrefab("play_dice");
    controller = root->FindChild("DiceRig")->GetComponent<DiceController>();
    dice = root->FindChild("DiceRig/Dice");
    trigger = root->FindChild("DiceRig/Trigger")->GetComponent<DiceTriggerManager>();
    trigger->OnFaceUp.AddListener([this] { ++faceUps; });
    rt.Step(10);
  }
  // Names of the colliders inside the die's trigger volume, as Bullet sees them now.
  std::vector<std::string> Inside() {
    // Bullet is asked directly instead of reading the detector's list, which gives the tests an
    // independent view of the volume. Colliders without the faces tag are left out.
    std::vector<std::string> names;
    const int id = trigger->object().GetComponent<Collider>()->Id();
    for (int other : physics.World().Inside(id))
      if (physics.World().Find(other)->tag == "faces") names.push_back(physics.World().Find(other)->name);
    return names;
  }
  // Angles are compared per axis modulo a full turn: 359.995 against 0 differs by 359.995 - 360 =
  // -0.005 and passes. Two different angle triples for one orientation would still count as
  // unequal.
  static bool SameTurn(const Vec3& a, const Vec3& b) {
    auto wrap = [](float d) { return std::fabs(d - 360.0f * std::round(d / 360.0f)); };
    return wrap(a.x - b.x) < 0.01f && wrap(a.y - b.y) < 0.01f && wrap(a.z - b.z) < 0.01f;
  }

  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  Object* root = nullptr;
  DiceController* controller = nullptr;
  Object* dice = nullptr;
  DiceTriggerManager* trigger = nullptr;
  int faceUps = 0;
};

TEST_F(DiePrefabTest, EveryRollEndsInAPoseWithItsSoundAndTheUpwardMarkerInsideTheVolume) {
  std::set<int> seen;
  for (int roll = 0; roll < 30; ++roll) {
    LogCapture log;
    const size_t before = rt.audio.calls.size();
    const int reportsBefore = faceUps;
    controller->Roll();
    // Three seconds cover the one-second spin, the glide into the pose and the detector's check.
    rt.Advance(3);
    const int face = controller->announcedFace;
    ASSERT_GE(face, 1);
    ASSERT_LE(face, 6);
    seen.insert(face);
    // Faces count from 1 and the pose list from 0, so face 4 rests in positions[3].
    EXPECT_TRUE(SameTurn(dice->transform.rotation, controller->positions[face - 1]->transform.rotation))
        << "roll " << roll << " face " << face;
    std::vector<std::string> sounds;
    for (size_t i = before; i < rt.audio.calls.size(); ++i) sounds.push_back(rt.audio.calls[i].name);
    EXPECT_EQ(sounds, std::vector<std::string>{"dice" + std::to_string(face)}) << "said once, by the roll";
    EXPECT_EQ(Inside(), std::vector<std::string>{std::to_string(face)});
    EXPECT_EQ(faceUps, reportsBefore + 1) << "the settled face is reported";
    EXPECT_EQ(trigger->lastFace, face);
    EXPECT_EQ(log.Count("Result Stay: " + std::to_string(face)), 1);
    EXPECT_EQ(root->FindChild("Result")->GetComponent<Label>()->text, std::to_string(face));
    EXPECT_FALSE(controller->rolling);
  }
  // The set keeps one entry per face, so six entries mean that each face came up at least once in
  // the thirty rolls.
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(DiePrefabTest, TheDieSpinsForASecondWithoutReportingThenGlidesIntoPlace) {
  const Vec3 resting = dice->transform.rotation;
  controller->Roll();
  auto* spin = dice->GetComponent<RotationTween>();
  rt.Advance(0.5);
  EXPECT_TRUE(spin->enabled());
  EXPECT_FALSE(SameTurn(dice->transform.rotation, resting));
  EXPECT_EQ(faceUps, 0);
  // At 1.1 s the spin has handed over to the placement tween; the face is reported after the die
  // has settled.
  rt.Advance(0.6);
  EXPECT_FALSE(spin->enabled());
  EXPECT_TRUE(dice->GetComponent<PlacementTween>()->enabled());
  rt.Advance(2);
  EXPECT_EQ(faceUps, 1);
}

TEST_F(DiePrefabTest, OfTwoOverlappingRollsTheLaterDecidesThePoseAndIsReportedOnce) {
  // A fixed seed makes both rolls draw the same faces on every run.
  Random::Seed(7);
  controller->Roll();
  rt.Advance(0.5);
  controller->Roll();
  rt.Advance(4);
  const int face = controller->announcedFace;
  EXPECT_TRUE(SameTurn(dice->transform.rotation, controller->positions[face - 1]->transform.rotation));
  EXPECT_EQ(Inside(), std::vector<std::string>{std::to_string(face)});
  EXPECT_EQ(faceUps, 1);
  EXPECT_EQ(trigger->lastFace, face);
}

TEST_F(DiePrefabTest, TheDrawnDieShowsTheFaceOfItsPose) {
  auto* mesh = root->FindChild("DiceView")->GetComponent<Mesh>();
  auto* view = root->FindChild("DiceView")->GetComponent<DiceView>();
  // Face 1 carries the one red pip: visible when 1 faces the viewer, hidden when 6 does.
  auto redPips = [&] {
    int n = 0;
    for (auto& v : mesh->vertices)
      if (v.color.r > 0.3f && v.color.r > 3 * v.color.g) ++n;
    return n;
  };
  for (int face : {1, 6}) {
    dice->transform.rotation = controller->positions[face - 1]->transform.rotation;
    // The rotation was set directly, so the mesh has to be rebuilt before it is read.
    view->Redraw();
    ASSERT_FALSE(mesh->indices.empty());
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    // The drawing has to stay within the widget's size, centred on its origin.
    for (auto& v : mesh->vertices) {
      EXPECT_LE(std::fabs(v.position.x), mesh->size.x / 2);
      EXPECT_LE(std::fabs(v.position.y), mesh->size.y / 2);
    }
    if (face == 1) {
      EXPECT_GT(redPips(), 0);
    } else {
      EXPECT_EQ(redPips(), 0);
    }
  }
}

}  // namespace

namespace {

// Each vertex colour is a lit shade (a positive multiple) of one of the look's colours.
int ShadeOf(const Color& c, const std::vector<Color>& bases) {
  for (size_t i = 0; i < bases.size(); ++i) {
    const Color& b = bases[i];
    // The brightness factor is the ratio of the channel sums, then each channel must agree with
    // it. For base (1, 1, 0) and colour (0.8, 0.8, 0) it is 1.6 / 2 = 0.8 and all three match. A
    // black base gives 0 and matches nothing.
    const float k = (b.r + b.g + b.b) > 0 ? (c.r + c.g + c.b) / (b.r + b.g + b.b) : 0;
    if (k > 0.5f && std::fabs(c.r - b.r * k) < 1e-3f && std::fabs(c.g - b.g * k) < 1e-3f &&
        std::fabs(c.b - b.b * k) < 1e-3f)
      return static_cast<int>(i);
  }
  return -1;
}

TEST_F(DiePrefabTest, ALookRecoloursTheDieAndATextureMovesTheFacesOntoIt) {
  auto* mesh = root->FindChild("DiceView")->GetComponent<Mesh>();
  auto* view = root->FindChild("DiceView")->GetComponent<DiceView>();
  dice->transform.rotation = controller->positions[0]->transform.rotation;  // face 1 (the single pip) in view
  DiceLook look;
  // None of the four colours is a multiple of another, so a vertex colour identifies its part
  // whatever the lighting.
  look.faceColor = {1, 0, 0, 1};
  look.borderColor = {0, 1, 0, 1};
  look.pipColor = {0, 0, 1, 1};
  look.pipsColor = {1, 1, 0, 1};
  view->SetLook(look);
  EXPECT_EQ(view->Look(), look);
  std::set<int> used;
  for (auto& v : mesh->vertices) {
    int which = ShadeOf(v.color, {look.faceColor, look.borderColor, look.pipColor, look.pipsColor});
    ASSERT_GE(which, 0) << "a colour of no part of the look";
    used.insert(which);
  }
  EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3}));
  EXPECT_TRUE(mesh->texture.empty());
  EXPECT_TRUE(mesh->texturedIndices.empty());

  look.texture = "tex_madera";
  view->SetLook(look);
  EXPECT_EQ(mesh->texture, "tex_madera");
  ASSERT_FALSE(mesh->texturedIndices.empty());
  EXPECT_EQ(mesh->texturedIndices.size() % 6, 0u) << "two triangles per visible face";
  // Plain and textured triangles index the same vertex array. The two index lists must not share a
  // vertex, and face-coloured vertices may appear in the textured one alone.
  std::set<int> plain(mesh->indices.begin(), mesh->indices.end());
  for (int i : mesh->texturedIndices) {
    const MeshVertex& v = mesh->vertices[static_cast<size_t>(i)];
    EXPECT_EQ(ShadeOf(v.color, {look.faceColor}), 0) << "only faces are textured";
    EXPECT_TRUE((v.uv.x == 0 || v.uv.x == 1) && (v.uv.y == 0 || v.uv.y == 1)) << "each face spans the texture";
    EXPECT_EQ(plain.count(i), 0u);
  }
  for (int i : mesh->indices)
    EXPECT_NE(ShadeOf(mesh->vertices[static_cast<size_t>(i)].color, {look.faceColor}), 0)
        << "faces are not drawn twice";
}

}  // namespace
