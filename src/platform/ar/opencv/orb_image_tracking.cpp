#include "platform/ar/opencv/orb_image_tracking.h"

#include <condition_variable>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "engine/main_queue.h"
#include "platform/ar/opencv/tracked_image_states.h"

struct OrbImageTracker::Shared {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::shared_ptr<const Pixels> pixels;  // the frame handed to the worker: the camera's own
  int width = 0, height = 0;
  bool frameWaiting = false;
  // Bumped by Start and Stop: the worker starts its states afresh and results of an earlier run
  // are dropped.
  uint64_t generation = 0;
  std::vector<TrackedImagePose> published;
  uint64_t publishedGeneration = 0;
  uint64_t framesMatched = 0;
};

OrbImageTracker::OrbImageTracker(std::unique_ptr<OrbImageMatcher> matcher)
    : matcher_(std::move(matcher)), shared_(std::make_unique<Shared>()) {
  worker_ = std::jthread([this](std::stop_token stop) { WorkerLoop(stop, *shared_, *matcher_); });
}

OrbImageTracker::~OrbImageTracker() {
  worker_.request_stop();
  worker_ = {};  // joins while the shared state and the matcher still exist
}

void OrbImageTracker::WorkerLoop(std::stop_token stop, Shared& shared, OrbImageMatcher& matcher) {
  // One core per frame: OpenCV would otherwise wake a thread pool for every conversion.
  cv::setNumThreads(1);
  std::vector<std::string> names;
  for (int i = 0; i < matcher.Count(); ++i) names.push_back(matcher.Name(i));
  TrackedImageStates states(matcher.Options());
  uint64_t statesGeneration = 0;
  std::shared_ptr<const Pixels> work;
  while (true) {
    int width = 0, height = 0;
    uint64_t generation = 0;
    {
      std::unique_lock lock(shared.mutex);
      if (!shared.wake.wait(lock, stop, [&] { return shared.frameWaiting; })) return;
      work = std::move(shared.pixels);
      width = shared.width;
      height = shared.height;
      generation = shared.generation;
      shared.frameWaiting = false;
    }
    if (generation != statesGeneration) {
      states.Reset();
      statesGeneration = generation;
    }
    // Only read: the frame stays as the camera delivered it.
    cv::Mat rgba(height, width, CV_8UC4, const_cast<uint32_t*>(work->data())), grey;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    auto poses = states.Apply(matcher.Match(grey), names, width, height);
    std::lock_guard lock(shared.mutex);
    if (shared.generation != generation) continue;
    shared.published = std::move(poses);
    shared.publishedGeneration = generation;
    ++shared.framesMatched;
    MainQueue::Wake();  // the main loop's next Update reports it
  }
}

void OrbImageTracker::Start(std::shared_ptr<ICameraCapture> camera) {
  camera_ = std::move(camera);
  lastSerial_ = ~uint64_t(0);
  std::lock_guard lock(shared_->mutex);
  ++shared_->generation;
  shared_->frameWaiting = false;
  shared_->published.clear();
  shared_->framesMatched = 0;
}

void OrbImageTracker::Stop() {
  camera_.reset();
  std::lock_guard lock(shared_->mutex);
  ++shared_->generation;
  shared_->frameWaiting = false;
  shared_->published.clear();
}

uint64_t OrbImageTracker::FramesMatched() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->framesMatched;
}

TrackedImageChanges OrbImageTracker::Update() {
  std::vector<TrackedImagePose> now;
  if (camera_) {
    CameraFrame frame = camera_->LatestFrame();
    if (frame.pixels && frame.serial != lastSerial_ && frame.width > 0 && frame.height > 0 &&
        frame.pixels->size() == size_t(frame.width) * size_t(frame.height)) {
      lastSerial_ = frame.serial;
      {
        std::lock_guard lock(shared_->mutex);
        // A frame the worker has not taken yet is simply replaced by the newer one.
        shared_->pixels = std::move(frame.pixels);
        shared_->width = frame.width;
        shared_->height = frame.height;
        shared_->frameWaiting = true;
      }
      shared_->wake.notify_one();
    }
    std::lock_guard lock(shared_->mutex);
    if (shared_->publishedGeneration == shared_->generation) now = shared_->published;
  }
  auto changes = DiffTrackedImages(reported_, now);
  reported_ = std::move(now);
  return changes;
}

std::unique_ptr<IImageTracker> OrbImageTracking::MakeTracker(const ReferenceImageLibrary& library, std::string* error) {
  auto matcher = OrbImageMatcher::Make(library, options_, error);
  if (!matcher) return nullptr;
  return std::make_unique<OrbImageTracker>(std::move(matcher));
}

IImageTracking* QbCreateImageTracking() { return new OrbImageTracking(); }
