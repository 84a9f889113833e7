#pragma once
// One reference image the tracker knows, as a scene object made by the TrackedImageManager: its
// name, tracking state and place, and its outline drawn over the camera preview (the Mesh on the
// same object).
#include <array>
#include <cstdint>
#include <string>

#include "engine/registry.h"
#include "platform/ar/image_tracking.h"

class TrackedImage : public Component {
 public:
  std::string referenceImageName;
  TrackingState trackingState = TrackingState::None;
  uint64_t trackableId = 0;
  std::array<Vec2, 4> corners{};  // in the parent's local pixels (centre origin, y down)

  // Takes the tracker's latest pose; `area` is the parent's size that the camera frame fills.
  void Apply(const TrackedImagePose& pose, Vec2 area);

  static void Describe(TypeBuilder<TrackedImage>& t);
};
