#pragma once
// The tracked-image manager: once per frame it takes the session's tracker changes, keeps one scene
// object per tracked image (a TrackedImage with its outline, under `trackablesParent`) and raises
// trackedImagesChanged with the added, updated and removed ones. A removed image's object is
// destroyed at the end of the frame, by a listener or else by the manager. Main loop only.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/callback.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "scanning/image_tracking_session.h"
#include "scanning/tracked_image.h"

struct TrackedImagesChangedEventArgs {
  std::vector<TrackedImage*> added, updated, removed;
};

class TrackedImageManager : public Component {
 public:
  Ref<ImageTrackingSession> session;
  // Where the tracked images' objects go: the camera preview, so that outlines lie over the
  // picture. The manager's own object when unset.
  Ref<Object> trackablesParent;
  Callback<const TrackedImagesChangedEventArgs&> trackedImagesChanged;

  // The tracked images alive now, in the order they were added.
  std::vector<TrackedImage*> Trackables() const;

  static void Describe(TypeBuilder<TrackedImageManager>& t);

 protected:
  void OnFrame() override;

 private:
  Object& Parent() const;
  Vec2 Area() const;
  std::map<uint64_t, Ref<TrackedImage>> trackables_;
};
