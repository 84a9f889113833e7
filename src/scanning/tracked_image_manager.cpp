/*
 * Mirrors the tracker's changes into scene objects, with a map from trackable id to image as the
 * only record of them. Each frame with changes applies the added, updated and removed poses in
 * that order, then tells the listeners, and destroys the removed objects last. Listeners can
 * therefore still read a removed image while they are called.
 */
#include "scanning/tracked_image_manager.h"

#include "engine/object.h"
#include "toolkit/mesh.h"
#include "toolkit/widget.h"

void TrackedImageManager::Describe(TypeBuilder<TrackedImageManager>& t) {
  t.Field("session", &TrackedImageManager::session)
      .Field("trackablesParent", &TrackedImageManager::trackablesParent)
      .Property("trackables", [](const TrackedImageManager& m) { return int(m.Trackables().size()); });
}

std::vector<TrackedImage*> TrackedImageManager::Trackables() const {
  std::vector<TrackedImage*> out;
  for (auto& [id, image] : trackables_)
    if (image && !image->object().IsDestroyed()) out.push_back(image);
  return out;
}

Object& TrackedImageManager::Parent() const { return trackablesParent ? *trackablesParent : object(); }

Vec2 TrackedImageManager::Area() const {
  // The parent widget's size is what the camera frame is stretched over; a parent without a Widget
  // gets a fixed 640 by 480.
  if (auto* widget = Parent().GetComponent<Widget>()) return widget->size;
  return {640, 480};
}

void TrackedImageManager::OnFrame() {
  IImageTracker* tracker = session ? session->Tracker() : nullptr;
  if (!tracker) return;
  const TrackedImageChanges changes = tracker->Update();
  if (changes.Empty()) return;
  const Vec2 area = Area();
  TrackedImagesChangedEventArgs args;
  for (const TrackedImagePose& pose : changes.added) {
    Object* o = Parent().AddChild(pose.referenceName);
    // The Mesh must be there before Apply, which looks it up on the same object and draws no
    // outline without it.
    o->AddComponent<Mesh>();
    auto* image = o->AddComponent<TrackedImage>();
    image->Apply(pose, area);
    trackables_[pose.trackableId] = image;
    args.added.push_back(image);
  }
  // An image whose object someone else destroyed is no longer reported.
  auto live = [&](uint64_t id) -> TrackedImage* {
    auto it = trackables_.find(id);
    if (it == trackables_.end() || !it->second || it->second->object().IsDestroyed()) return nullptr;
    return it->second;
  };
  for (const TrackedImagePose& pose : changes.updated) {
    if (TrackedImage* image = live(pose.trackableId)) {
      image->Apply(pose, area);
      args.updated.push_back(image);
    }
  }
  for (const TrackedImagePose& pose : changes.removed) {
    if (TrackedImage* image = live(pose.trackableId)) {
      // Set by hand because a removed pose does not go through Apply; the corners keep their last
      // values for the listeners.
      image->trackingState = TrackingState::None;
      args.removed.push_back(image);
    }
    // Erased even when the image is already gone, so that the id does not linger in the map.
    trackables_.erase(pose.trackableId);
  }
  std::erase_if(trackables_, [](auto& entry) { return !entry.second; });
  if (trackedImagesChanged.HasListeners()) trackedImagesChanged.Invoke(args);
  // Checked again because a listener may have destroyed the object during the call above.
  for (TrackedImage* image : args.removed)
    if (!image->object().IsDestroyed()) Object::Destroy(&image->object());
}
