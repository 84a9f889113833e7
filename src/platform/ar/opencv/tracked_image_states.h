#pragma once
// Tracking states over successive frames: a sighting makes an image known (tracking when strong,
// limited when weak); a known image not sighted is limited, and removed after `lostFrames`.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ar/image_tracking.h"
#include "platform/ar/opencv/orb_image_matcher.h"

// One per worker; not thread-safe.
class TrackedImageStates {
 public:
  explicit TrackedImageStates(const OrbTrackingOptions& options) : options_(options) {}
  // The known images after this frame's sightings; `names` maps sightings to reference names.
  std::vector<TrackedImagePose> Apply(const std::vector<ImageSighting>& sightings,
                                      const std::vector<std::string>& names, int frameWidth, int frameHeight);
  void Reset() { known_.clear(); }

 private:
  struct Known {
    int image;
    int lost = 0;
    TrackedImagePose pose;
  };
  OrbTrackingOptions options_;
  std::vector<Known> known_;
  uint64_t nextId_ = 1;
};
