/*
 * Turns the change batches of the TrackedImageManager on the same object into spaced-out reports.
 * While enabled, it receives each batch in OnImageChanged, which logs added images, reports fully
 * tracked ones and destroys the objects of removed ones. StartScan and StopScan switch the session
 * and also restart the hold-off, a single time shared by all images.
 */
#include "scanning/image_tracker_manager.h"

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/translation.h"

void ImageTrackerManager::Describe(TypeBuilder<ImageTrackerManager>& t) {
  t.Field("session", &ImageTrackerManager::session)
      .Field("labeldebug", &ImageTrackerManager::labeldebug)
      .Field("scanTicker", &ImageTrackerManager::scanTicker)
      .Field("basescanTicker", &ImageTrackerManager::basescanTicker)
      .Hook("OnEventQRFound", &ImageTrackerManager::OnEventQRFound)
      .Op("StartScan", &ImageTrackerManager::StartScan)
      .Op("StartCameraPlay", &ImageTrackerManager::StartCameraPlay)
      .Op("StopScan", &ImageTrackerManager::StopScan)
      .Op("StartCameraStop", &ImageTrackerManager::StartCameraStop);
}

void ImageTrackerManager::OnCreated() {
  arTrackedImageManager = object().GetComponent<TrackedImageManager>();
  if (!arTrackedImageManager) Log::Error("ImageTrackerManager: no TrackedImageManager on " + object().Path());
}

void ImageTrackerManager::OnEnabled() {
  if (arTrackedImageManager)
    changed_ = arTrackedImageManager->trackedImagesChanged.Subscribe(
        [this](const TrackedImagesChangedEventArgs& args) { OnImageChanged(args); });
}

void ImageTrackerManager::OnDisabled() { changed_.Reset(); }

void ImageTrackerManager::StartScan() {
  if (session) session->SetEnabled(true);
  // Starting at game time 10 with scanTicker at 3 sets 13, and reports resume only once the time
  // is past 13.
  basescanTicker = float(Time().GameTime()) + scanTicker;
}

void ImageTrackerManager::StopScan() {
  if (session) session->SetEnabled(false);
  basescanTicker = float(Time().GameTime()) + scanTicker;
}

void ImageTrackerManager::SetLabel(const std::string& text) {
  if (labeldebug) labeldebug->SetText(text);
}

void ImageTrackerManager::OnImageChanged(const TrackedImagesChangedEventArgs& args) {
  for (TrackedImage* image : args.added) Log::Info("Tracked the target: " + image->referenceImageName);
  for (TrackedImage* image : args.updated) {
    if (image->trackingState != TrackingState::Tracking) continue;
    const float now = float(Time().GameTime());
    // Of two images tracked in one batch only the first is reported, since it moves the shared
    // hold-off ahead before the second is checked.
    if (basescanTicker >= now) continue;
    // Set before the listeners run, so one that calls StartScan or StopScan has the last word on
    // the hold-off.
    basescanTicker = now + scanTicker;
    const std::string name = image->referenceImageName;  // a listener may destroy the image
    SetLabel(Phrase("Nombre de Imagen %s", {name}));
    Log::Info("Nombre de Imagen " + name);
    OnEventQRFound.Raise();
    if (OnImageTrackingFound.HasListeners()) OnImageTrackingFound.Invoke(name);
  }
  for (TrackedImage* image : args.removed) {
    SetLabel(Phrase("removed NoTracking %s", {image->referenceImageName}));
    Log::Info("removed NoTracking " + image->referenceImageName);
    // Comes last because the label and log lines above still read the image.
    Object::Destroy(&image->object());
  }
}
