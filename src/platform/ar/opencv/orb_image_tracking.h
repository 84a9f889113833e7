#pragma once
// The image tracking service on OpenCV (see orb_image_matcher.h): each tracker matches on a
// worker thread of its own; the main loop only copies frames in and takes results out.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ar/image_tracking.h"
#include "platform/ar/opencv/orb_image_matcher.h"

class OrbImageTracking : public IImageTracking {
 public:
  explicit OrbImageTracking(OrbTrackingOptions options = {}) : options_(options) {}
  std::unique_ptr<IImageTracker> MakeTracker(const ReferenceImageLibrary& library, std::string* error) override;

 private:
  OrbTrackingOptions options_;
};

// The entry point of the module the app opens (qb_backend MODULE); the caller owns the service.
extern "C" IImageTracking* QbCreateImageTracking();

// The tracker OrbImageTracking makes: the capture's newest frame handed (shared, not copied) to the
// worker when there is a new one, matched there, results taken by the next Update.
class OrbImageTracker : public IImageTracker {
 public:
  explicit OrbImageTracker(std::unique_ptr<OrbImageMatcher> matcher);
  ~OrbImageTracker() override;
  OrbImageTracker(const OrbImageTracker&) = delete;
  OrbImageTracker& operator=(const OrbImageTracker&) = delete;

  void Start(std::shared_ptr<ICameraCapture> camera) override;
  void Stop() override;
  bool Running() const override { return camera_ != nullptr; }
  TrackedImageChanges Update() override;
  // Frames the worker has matched since the last Start (tests and benchmarks).
  uint64_t FramesMatched() const;

 private:
  struct Shared;
  static void WorkerLoop(std::stop_token stop, Shared& shared, OrbImageMatcher& matcher);

  std::unique_ptr<OrbImageMatcher> matcher_;
  std::unique_ptr<Shared> shared_;
  std::shared_ptr<ICameraCapture> camera_;
  uint64_t lastSerial_ = ~uint64_t(0);
  std::vector<TrackedImagePose> reported_;
  std::jthread worker_;  // last member: joined before the rest goes
};
