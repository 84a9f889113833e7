#pragma once
// Test double: the test scripts what the camera sees (which reference images are in view, in which
// state) and every running tracker made here reports those of its library. Records what was asked
// of it. Main loop only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ar/image_tracking.h"

class ScriptedImageTracking : public IImageTracking {
 public:
  static constexpr int kFrameWidth = 640, kFrameHeight = 480;

  // In view from now on, or now in this state; a new image gets a new trackable id.
  void Show(const std::string& name, TrackingState state = TrackingState::Tracking);
  void Show(const std::string& name, TrackingState state, const std::array<Vec2, 4>& corners);
  // Out of view: the trackers remove it.
  void Hide(const std::string& name);

  int Starts() const { return world_->starts; }
  int Stops() const { return world_->stops; }
  int trackersMade = 0;
  std::vector<std::string> libraryNames;  // of the last tracker made
  std::string failWith;                   // when set, MakeTracker fails with this reason

  std::unique_ptr<IImageTracker> MakeTracker(const ReferenceImageLibrary& library, std::string* error) override;

 private:
  // Shared with the trackers, which may outlive the service.
  struct World {
    std::vector<TrackedImagePose> inView;
    uint64_t nextId = 1;
    int starts = 0, stops = 0;
  };
  std::shared_ptr<World> world_ = std::make_shared<World>();
  friend class ScriptedImageTracker;
};
