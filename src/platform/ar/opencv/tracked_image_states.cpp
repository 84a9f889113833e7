/*
 * Carries each picture's pose from frame to frame, so a missed detection does not drop it at once.
 * Apply ages the known entries, zeroes the age of those sighted, erases the stale ones and returns
 * copies of the rest.
 */
#include "platform/ar/opencv/tracked_image_states.h"

#include <algorithm>

std::vector<TrackedImagePose> TrackedImageStates::Apply(const std::vector<ImageSighting>& sightings,
                                                        const std::vector<std::string>& names, int frameWidth,
                                                        int frameHeight) {
  // Ageing comes first so that a sighting below can reset it: with `lostFrames` at 5, an unseen
  // image stays limited for four frames and goes on the fifth.
  for (auto& k : known_) ++k.lost;
  for (const ImageSighting& s : sightings) {
    auto it = std::find_if(known_.begin(), known_.end(), [&](const Known& k) { return k.image == s.image; });
    if (it == known_.end()) {
      Known k;
      k.image = s.image;
      k.pose.trackableId = nextId_++;
      k.pose.referenceName = names[size_t(s.image)];
      known_.push_back(k);
      it = known_.end() - 1;
    }
    it->lost = 0;
    it->pose.trackingState = s.inliers >= options_.trackingInliers ? TrackingState::Tracking : TrackingState::Limited;
    it->pose.corners = s.corners;
    it->pose.frameWidth = frameWidth;
    it->pose.frameHeight = frameHeight;
  }
  std::erase_if(known_, [&](const Known& k) { return k.lost >= options_.lostFrames; });
  std::vector<TrackedImagePose> poses;
  for (auto& k : known_) {
    // Out of sight for a frame or two: still there, but only where it was last seen.
    if (k.lost > 0) k.pose.trackingState = TrackingState::Limited;
    poses.push_back(k.pose);
  }
  return poses;
}
