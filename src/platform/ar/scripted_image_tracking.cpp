/*
 * Reports a scripted set of pictures in place of real detection. Show and Hide edit one list in
 * the shared World; a running tracker's Update filters that list by its own library's names and
 * returns the difference from its previous report. An edit therefore reaches a tracker's caller
 * only at the next Update, and no camera frame is read.
 */
#include "platform/ar/scripted_image_tracking.h"

#include <algorithm>

class ScriptedImageTracker : public IImageTracker {
 public:
  ScriptedImageTracker(std::vector<std::string> names, std::shared_ptr<ScriptedImageTracking::World> world)
      : names_(std::move(names)), world_(std::move(world)) {}

  void Start(std::shared_ptr<ICameraCapture>) override {
    running_ = true;
    ++world_->starts;
  }
  void Stop() override {
    // Only a stop that ends a run is counted, whereas a repeated Start counts again.
    if (running_) ++world_->stops;
    running_ = false;
  }
  bool Running() const override { return running_; }
  TrackedImageChanges Update() override {
    // Stays empty while stopped, so the first Update after Stop compares the last report with
    // nothing in view.
    std::vector<TrackedImagePose> now;
    if (running_)
      for (const auto& p : world_->inView)
        if (std::find(names_.begin(), names_.end(), p.referenceName) != names_.end()) now.push_back(p);
    auto changes = DiffTrackedImages(reported_, now);
    reported_ = std::move(now);
    return changes;
  }

 private:
  std::vector<std::string> names_;
  std::shared_ptr<ScriptedImageTracking::World> world_;
  bool running_ = false;
  std::vector<TrackedImagePose> reported_;
};

namespace {
// The middle half of the frame, clockwise from top-left: (160, 120) to (480, 360) at 640 x 480.
std::array<Vec2, 4> Centred() {
  const float w = ScriptedImageTracking::kFrameWidth, h = ScriptedImageTracking::kFrameHeight;
  return {Vec2{w * 0.25f, h * 0.25f}, Vec2{w * 0.75f, h * 0.25f}, Vec2{w * 0.75f, h * 0.75f},
          Vec2{w * 0.25f, h * 0.75f}};
}
}  // namespace

void ScriptedImageTracking::Show(const std::string& name, TrackingState state) { Show(name, state, Centred()); }

void ScriptedImageTracking::Show(const std::string& name, TrackingState state, const std::array<Vec2, 4>& corners) {
  auto& inView = world_->inView;
  auto it = std::find_if(inView.begin(), inView.end(), [&](auto& p) { return p.referenceName == name; });
  // Hide erases the entry, so a name shown again after it takes a new id, while a repeated Show
  // keeps the id.
  if (it == inView.end()) {
    TrackedImagePose p;
    p.trackableId = world_->nextId++;
    p.referenceName = name;
    p.frameWidth = kFrameWidth;
    p.frameHeight = kFrameHeight;
    inView.push_back(p);
    it = inView.end() - 1;
  }
  it->trackingState = state;
  it->corners = corners;
}

void ScriptedImageTracking::Hide(const std::string& name) {
  std::erase_if(world_->inView, [&](auto& p) { return p.referenceName == name; });
}

std::unique_ptr<IImageTracker> ScriptedImageTracking::MakeTracker(const ReferenceImageLibrary& library,
                                                                  std::string* error) {
  // A scripted failure leaves `trackersMade` and `libraryNames` as they were.
  if (!failWith.empty()) {
    if (error) *error = failWith;
    return nullptr;
  }
  ++trackersMade;
  libraryNames.clear();
  for (auto& image : library.images) libraryNames.push_back(image.name);
  return std::make_unique<ScriptedImageTracker>(libraryNames, world_);
}
