#pragma once
// AR image tracking: printed reference images found in a camera's frames and reported, once per
// frame of the main loop, as added, updated and removed tracked images. Reached through
// Service<IImageTracking>.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "platform/camera/camera_capture.h"

enum class TrackingState { None, Limited, Tracking };
const char* ToString(TrackingState state);

struct ReferenceImage {
  std::string name;  // what its tracked images report: a challenge id
  std::string path;  // the picture (PNG or JPEG)
};

struct ReferenceImageLibrary {
  std::vector<ReferenceImage> images;
};

// Reads a library file, {"images": [{"name": "QVTABL0001", "file": "QVTABL0001.png"}, ...]}, with
// files relative to the library's folder. False, with the reason in `error`, for a malformed file,
// an empty or repeated name, or a picture that does not exist; `out` is untouched then.
bool LoadReferenceImageLibrary(const std::string& path, ReferenceImageLibrary* out, std::string* error);

// One reference image as the tracker sees it in the current frame.
struct TrackedImagePose {
  uint64_t trackableId = 0;  // stays while the image stays known; a new one after it was removed
  std::string referenceName;
  TrackingState trackingState = TrackingState::None;
  // The picture's corners in the camera frame (pixels): its top-left, top-right, bottom-right and
  // bottom-left, as last seen.
  std::array<Vec2, 4> corners{};
  int frameWidth = 0, frameHeight = 0;
};

struct TrackedImageChanges {
  std::vector<TrackedImagePose> added, updated, removed;
  bool Empty() const { return added.empty() && updated.empty() && removed.empty(); }
};

// What changed from `before` to `now` (both keyed by trackableId): images only in `now` are added,
// those in both are updated (with their state in `now`), those only in `before` removed.
TrackedImageChanges DiffTrackedImages(const std::vector<TrackedImagePose>& before,
                                      const std::vector<TrackedImagePose>& now);

// One tracking run over one camera capture. Main loop only; implementations match frames off the
// main loop and never call back.
class IImageTracker {
 public:
  virtual ~IImageTracker() = default;
  // Looks for the library's images in the capture's frames until Stop. Starting again restarts.
  virtual void Start(std::shared_ptr<ICameraCapture> camera) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
  // Once per frame: the changes since the last call. Every image still known is in `updated`, also
  // when no new camera frame came; after Stop every known image is removed once.
  virtual TrackedImageChanges Update() = 0;
};

class IImageTracking {
 public:
  static constexpr const char* kServiceName = "IImageTracking";
  virtual ~IImageTracking() = default;
  // A tracker of the library's images; null, with the reason in `error`, when one cannot be used.
  virtual std::unique_ptr<IImageTracker> MakeTracker(const ReferenceImageLibrary& library, std::string* error) = 0;
};
