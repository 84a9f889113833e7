#pragma once
// The AR image tracker: switches tracking on and off and, when an image is fully tracked, reports
// its name at most once per hold-off period through OnImageTrackingFound and OnEventQRFound.
#include <string>

#include "engine/callback.h"
#include "engine/hook.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "scanning/image_tracking_session.h"
#include "scanning/tracked_image_manager.h"
#include "toolkit/label.h"

using ImageTrackerEvent = Callback<const std::string&>;

class ImageTrackerManager : public Component {
 public:
  TrackedImageManager* arTrackedImageManager = nullptr;  // the one on this object, taken when created
  Ref<ImageTrackingSession> session;
  Ref<Label> labeldebug;
  Hook<> OnEventQRFound;
  ImageTrackerEvent OnImageTrackingFound;
  float scanTicker = 3;      // hold-off period, seconds
  float basescanTicker = 0;  // game time before which nothing is reported

  void StartScan();
  void StartCameraPlay() { StartScan(); }
  void StopScan();
  void StartCameraStop() { StopScan(); }
  void OnImageChanged(const TrackedImagesChangedEventArgs& args);

  static void Describe(TypeBuilder<ImageTrackerManager>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void SetLabel(const std::string& text);
  Subscription changed_;
};
