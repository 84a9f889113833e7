// The real tracker: frames from a scripted camera, matched on the tracker's worker, results taken
// by Update on the test's (main) thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ar/board_frames.h"
#include "platform/ar/opencv/orb_image_tracking.h"
#include "platform/camera/scripted_camera.h"

namespace {
class OrbTracker : public testing::Test {
 protected:
  void SetUp() override {
    ReferenceImageLibrary library;
    std::string error;
    ASSERT_TRUE(LoadReferenceImageLibrary(std::string(QB_ASSETS_DIR) + "/boards/library.json", &library, &error));
    auto made = OrbImageTracking().MakeTracker(library, &error);
    ASSERT_TRUE(made) << error;
    tracker.reset(static_cast<OrbImageTracker*>(made.release()));
    board = cv::imread(BoardPicture("QVTABL0002"));
    camera->Play();
  }
  // A new camera frame: the board in view (turned a little each time, as a hand holds a phone) or
  // the bare table.
  void NewFrame(bool withBoard) {
    BoardView v;
    v.turn = float(frame_ % 7);
    ScriptedCamera::Frame f;
    f.width = 640;
    f.height = 480;
    f.pixels = ToPixels(ViewFrame(withBoard ? board : cv::Mat(), v, 1 + frame_ % 3));
    camera->Show(std::move(f));
    ++frame_;
  }
  // Main-loop frames (each with a new camera frame when `feed` says so) until pred holds on the
  // changes of one Update; a generous real-time limit for the worker.
  bool UpdateUntil(const std::function<bool(const TrackedImageChanges&)>& pred, bool feedBoard, bool feed = true) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      // Wait until the worker took the last frame, as a 30 fps camera gives it time to.
      uint64_t before = tracker->FramesMatched();
      if (feed) NewFrame(feedBoard);
      auto changes = tracker->Update();
      history.push_back(changes);
      if (pred(changes)) return true;
      while (feed && tracker->FramesMatched() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::shared_ptr<ScriptedCamera> camera = std::make_shared<ScriptedCamera>();
  std::unique_ptr<OrbImageTracker> tracker;
  cv::Mat board;
  std::vector<TrackedImageChanges> history;
  int frame_ = 0;
};
}  // namespace

TEST_F(OrbTracker, ABoardInViewIsAddedTrackedUpdatedEveryFrameAndRemovedWhenLost) {
  tracker->Start(camera);
  EXPECT_TRUE(tracker->Running());
  ASSERT_TRUE(UpdateUntil([](auto& c) { return !c.added.empty(); }, true));
  const TrackedImagePose added = history.back().added.at(0);
  EXPECT_EQ(added.referenceName, "QVTABL0002");
  EXPECT_EQ(added.trackingState, TrackingState::Tracking);
  EXPECT_EQ(added.frameWidth, 640);
  EXPECT_EQ(added.frameHeight, 480);
  EXPECT_NEAR(added.corners[0].x, BoardCorners(board.size(), BoardView{})[0].x, 12);
  // Updated in every main-loop frame, with or without a new camera frame.
  for (int i = 0; i < 5; ++i) {
    auto changes = tracker->Update();
    ASSERT_EQ(changes.updated.size(), 1u);
    EXPECT_EQ(changes.updated[0].trackableId, added.trackableId);
    EXPECT_EQ(changes.updated[0].trackingState, TrackingState::Tracking);
    EXPECT_TRUE(changes.added.empty() && changes.removed.empty());
  }
  // Out of view: limited for a few camera frames, then removed.
  history.clear();
  ASSERT_TRUE(UpdateUntil([](auto& c) { return !c.removed.empty(); }, false));
  EXPECT_EQ(history.back().removed.at(0).trackableId, added.trackableId);
  bool wasLimited = false;
  for (auto& c : history)
    for (auto& p : c.updated) wasLimited |= p.trackingState == TrackingState::Limited;
  EXPECT_TRUE(wasLimited);
  EXPECT_GE(history.size(), 3u) << "removed only after a few frames without it";
  EXPECT_TRUE(tracker->Update().Empty());
}

TEST_F(OrbTracker, StopRemovesWhatWasTrackedAndARestartAddsItAgainUnderANewId) {
  tracker->Start(camera);
  ASSERT_TRUE(UpdateUntil([](auto& c) { return !c.added.empty(); }, true));
  const uint64_t first = history.back().added.at(0).trackableId;
  tracker->Stop();
  EXPECT_FALSE(tracker->Running());
  auto changes = tracker->Update();
  ASSERT_EQ(changes.removed.size(), 1u);
  EXPECT_EQ(changes.removed[0].trackableId, first);
  // Stopped: new frames are neither taken nor matched.
  const uint64_t matched = tracker->FramesMatched();
  for (int i = 0; i < 10; ++i) {
    NewFrame(true);
    EXPECT_TRUE(tracker->Update().Empty());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(tracker->FramesMatched(), matched);
  tracker->Start(camera);
  history.clear();
  ASSERT_TRUE(UpdateUntil([](auto& c) { return !c.added.empty(); }, true));
  EXPECT_NE(history.back().added.at(0).trackableId, first);
}

TEST_F(OrbTracker, TheBareTableGivesNoTrackedImage) {
  tracker->Start(camera);
  for (int i = 0; i < 15; ++i) UpdateUntil([](auto&) { return true; }, false);
  EXPECT_GE(tracker->FramesMatched(), 10u);
  for (auto& c : history) EXPECT_TRUE(c.Empty());
}

TEST_F(OrbTracker, DestroyedWhileMatchingItStopsCleanly) {
  tracker->Start(camera);
  NewFrame(true);
  tracker->Update();  // the worker is busy with this frame now
  tracker.reset();
  SUCCEED();
}
