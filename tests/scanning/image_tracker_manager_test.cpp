/*
 * Drives image tracking from the scripted platform double through the session and
 * TrackedImageManager to the events, log and label of ImageTrackerManager. Show and Hide change
 * what the double sees, and the tests then step the runtime before they look at the result.
 * Reports are limited by a three-second hold-off, so each is stored with its game time.
 */
#include "scanning/image_tracker_manager.h"

#include "scanning/ar_fixture.h"
#include "toolkit/mesh.h"

namespace {
// Spawns a session, a 640 x 480 preview, a debug label and the tracker, joined by the relative
// "@../" references. The session is spawned disabled, so tracking waits until a test starts it
// through the tracker.
class Tracker : public ARTest {
 protected:
  void SetUp() override {
    auto roots = rt.Spawn(R"({"name": "AR", "children": [
      {"name": "Session", "components": [{"type": "ImageTrackingSession", "enabled": false}]},
      {"name": "Preview", "components": [{"type": "Image", "size": [640, 480]}]},
      {"name": "Debug", "components": [{"type": "Label", "text": ""}]},
      {"name": "Tracker", "components": [
        {"type": "TrackedImageManager", "session": "@../Session", "trackablesParent": "@../Preview"},
        {"type": "ImageTrackerManager", "session": "@../Session", "labeldebug": "@../Debug"}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    root = roots[0];
    tracker = root->FindChild("Tracker")->GetComponent<ImageTrackerManager>();
    session = root->FindChild("Session")->GetComponent<ImageTrackingSession>();
    ASSERT_TRUE(tracker && session);
    // Both ways of reporting are recorded: this hook carries no name, the event below does.
    tracker->OnEventQRFound.AddListener([this] { ++hookRaised; });
    foundSub = tracker->OnImageTrackingFound.Subscribe([this](const std::string& name) {
      reports.push_back({name, Now()});
    });
  }
  std::string Debug() { return root->FindChild("Debug")->GetComponent<Label>()->text; }
  // The tracked images' objects are put under Preview through trackablesParent, so its children
  // are the images tracked now. The pointers are good only until the next removal.
  std::vector<Object*> Outlines() {
    std::vector<Object*> out;
    for (auto& c : root->FindChild("Preview")->children()) out.push_back(c.get());
    return out;
  }

  struct Report {
    std::string name;
    double at;
  };
  Object* root = nullptr;
  ImageTrackerManager* tracker = nullptr;
  ImageTrackingSession* session = nullptr;
  std::vector<Report> reports;
  int hookRaised = 0;
  Subscription foundSub;
};
}  // namespace

TEST_F(Tracker, StartAndStopSwitchTheSessionWithItsCamera) {
  // The spawned data names no manager for the tracker, so it has to have found the one on its own
  // object.
  EXPECT_EQ(tracker->arTrackedImageManager, root->FindChild("Tracker")->GetComponent<TrackedImageManager>());
  // The library is loaded although the session is disabled and tracking has not started.
  EXPECT_EQ(tracking.libraryNames, (std::vector<std::string>{"QVTABL0001", "QVTABL0002", "QVTABL0003", "QVTABL0004"}));
  EXPECT_EQ(tracking.Starts(), 0);
  tracker->StartScan();
  EXPECT_TRUE(session->IsRunning());
  EXPECT_EQ(tracking.Starts(), 1);
  EXPECT_TRUE(cameras.camera->IsPlaying());
  tracker->StopScan();
  EXPECT_FALSE(session->IsRunning());
  EXPECT_EQ(tracking.Stops(), 1);
  EXPECT_FALSE(cameras.camera->IsPlaying());
  // The other names of the same operations.
  tracker->StartCameraPlay();
  EXPECT_TRUE(session->IsRunning());
  tracker->StartCameraStop();
  EXPECT_FALSE(session->IsRunning());
}

TEST_F(Tracker, AnImageInViewIsLoggedAtOnceReportedAfterTheHoldOffAndEveryThreeSeconds) {
  const double started = Now();
  tracker->StartScan();
  tracking.Show("QVTABL0003");
  rt.Step();
  EXPECT_EQ(log.Count("Tracked the target: QVTABL0003"), 1);
  EXPECT_TRUE(reports.empty());
  // Ten seconds hold reports at just over 3, 6 and 9; a fourth would need 12.
  rt.Advance(10);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].name, "QVTABL0003");
  // The first update after the hold-off, then one every hold-off.
  EXPECT_GT(reports[0].at, started + 3);
  EXPECT_LT(reports[0].at, started + 3 + 2 * TestRuntime::kFrame);
  // A report waits for the first frame past the hold-off, so gaps run slightly over three seconds;
  // two frames of slack cover that.
  EXPECT_NEAR(reports[1].at - reports[0].at, 3, 2 * TestRuntime::kFrame);
  EXPECT_NEAR(reports[2].at - reports[1].at, 3, 2 * TestRuntime::kFrame);
  EXPECT_EQ(hookRaised, 3);
  EXPECT_EQ(Debug(), "Nombre de Imagen QVTABL0003");
  EXPECT_EQ(log.Count("Nombre de Imagen QVTABL0003"), 3);
  EXPECT_EQ(log.Count("Tracked the target: "), 1);
}

TEST_F(Tracker, AnImageTrackedOnlyLimitedIsNeverReported) {
  tracker->StartScan();
  tracking.Show("QVTABL0001", TrackingState::Limited);
  // Eight seconds would give a fully tracked image two reports, just after 3 and 6.
  rt.Advance(8);
  EXPECT_TRUE(log.Contains("Tracked the target: QVTABL0001"));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(hookRaised, 0);
  EXPECT_EQ(Debug(), "");
  // Once fully tracked, it is: the hold-off has long passed.
  tracking.Show("QVTABL0001", TrackingState::Tracking);
  // A single frame is enough: being seen as Limited did not restart the hold-off.
  rt.Step();
  ASSERT_EQ(reports.size(), 1u);
}

TEST_F(Tracker, OfTwoImagesOneIsReportedAndTheOtherAHoldOffLater) {
  tracker->StartScan();
  tracking.Show("QVTABL0002");
  tracking.Show("QVTABL0004");
  // Past the first hold-off but well short of the second. One report for two visible images shows
  // that they share a single hold-off rather than having one each.
  rt.Advance(3.1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "QVTABL0002");
  tracking.Hide("QVTABL0002");
  // At 6.2 seconds the second hold-off has passed, and with the first image hidden only the other
  // can be named.
  rt.Advance(3.1);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].name, "QVTABL0004");
  EXPECT_NEAR(reports[1].at - reports[0].at, 3, 2 * TestRuntime::kFrame);
}

TEST_F(Tracker, ARemovedImageLosesItsObjectAndIsNamedOnTheLabel) {
  tracker->StartScan();
  tracking.Show("QVTABL0001");
  rt.Step();
  ASSERT_EQ(Outlines().size(), 1u);
  auto* image = Outlines()[0]->GetComponent<TrackedImage>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->referenceImageName, "QVTABL0001");
  // The token tells whether the component still exists without touching the image pointer, which
  // dangles after the removal.
  std::weak_ptr<const bool> alive = image->AliveToken();
  tracking.Hide("QVTABL0001");
  rt.Step();
  EXPECT_EQ(Debug(), "removed NoTracking QVTABL0001");
  EXPECT_TRUE(log.Contains("removed NoTracking QVTABL0001"));
  EXPECT_TRUE(alive.expired());
  EXPECT_TRUE(Outlines().empty());
  EXPECT_TRUE(tracker->arTrackedImageManager->Trackables().empty());
  // Stopping removes what is still tracked the same way.
  tracking.Show("QVTABL0004");
  rt.Step();
  tracker->StopScan();
  rt.Step();
  EXPECT_EQ(Debug(), "removed NoTracking QVTABL0004");
  EXPECT_TRUE(Outlines().empty());
}

TEST_F(Tracker, StartAndStopBothReArmTheHoldOff) {
  tracker->StartScan();
  tracking.Show("QVTABL0001");
  // Half a second short of a report. If the hold-off ran on through the restart, the report would
  // come 0.5 s into the next wait.
  rt.Advance(2.5);
  tracker->StopScan();
  tracker->StartScan();
  const double restarted = Now();
  rt.Advance(2.9);
  EXPECT_TRUE(reports.empty());
  // 2.9 + 0.2 = 3.1 seconds since the restart, just past the new hold-off.
  rt.Advance(0.2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_GT(reports[0].at, restarted + 3);
}

TEST_F(Tracker, TheOutlineLiesWhereTheImageIsInThePreview) {
  tracker->StartScan();
  // A board in the top-left quarter of a 640 x 480 frame.
  tracking.Show("QVTABL0002", TrackingState::Limited, {Vec2{0, 0}, Vec2{320, 0}, Vec2{320, 240}, Vec2{0, 240}});
  rt.Step();
  ASSERT_EQ(Outlines().size(), 1u);
  auto* image = Outlines()[0]->GetComponent<TrackedImage>();
  EXPECT_EQ(image->trackingState, TrackingState::Limited);
  // Frame pixels count from the top-left corner, preview positions from the middle: (0 - 320, 0 -
  // 240) gives (-320, -240), and (320, 240) gives (0, 0). The y axis keeps its direction, and no
  // scaling is needed as preview and frame are the same size.
  EXPECT_EQ(image->corners[0], (Vec2{-320, -240}));
  EXPECT_EQ(image->corners[2], (Vec2{0, 0}));
  auto* mesh = Outlines()[0]->GetComponent<Mesh>();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->indices.size(), 24u);  // four edges of two triangles
  // Copied by value, since the same mesh is recoloured by the next update.
  const Color limited = mesh->vertices[0].color;
  tracking.Show("QVTABL0002", TrackingState::Tracking,
                {Vec2{320, 240}, Vec2{640, 240}, Vec2{640, 480}, Vec2{320, 480}});
  rt.Step();
  // Read through the pointer taken before the move: the image's object is updated in place, not
  // made anew.
  EXPECT_EQ(image->corners[0], (Vec2{0, 0}));
  EXPECT_EQ(image->corners[2], (Vec2{320, 240}));
  EXPECT_NE(mesh->vertices[0].color, limited);  // tracking shows in another colour
}

TEST_F(Tracker, ALibraryThatCannotBeReadLeavesTrackingOffWithAReason) {
  // Set before spawning, because the session already tries its library while it is being spawned.
  tracking.failWith = "no pictures";
  auto roots = rt.Spawn(R"({"name": "Broken", "components": [{"type": "ImageTrackingSession"}]})");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_TRUE(log.Contains("Image tracking is off: no pictures"));
  EXPECT_EQ(roots[0]->GetComponent<ImageTrackingSession>()->Tracker(), nullptr);
  // failWith is still set, yet the reason logged names the file: an unreadable library file is
  // reported as such, not as the platform's failure.
  auto missing = rt.Spawn(
      R"({"name": "Missing", "components": [{"type": "ImageTrackingSession", "referenceLibrary": "boards/none.json"}]})");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_TRUE(log.Contains("Image tracking is off: "));
  EXPECT_TRUE(log.Contains("boards/none.json: cannot read the file"));
  rt.Step(3);  // runs on without a tracker
}
