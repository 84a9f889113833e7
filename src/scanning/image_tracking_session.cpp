/*
 * Owns a camera and the tracker that looks through it, and ties both to the component's life.
 * Creation builds them, enabling and disabling start and stop them, and destruction releases them.
 */
#include "scanning/image_tracking_session.h"

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/service.h"

void ImageTrackingSession::Describe(TypeBuilder<ImageTrackingSession>& t) {
  t.Needs<IImageTracking>().Needs<ICameraService>();
  t.Field("referenceLibrary", &ImageTrackingSession::referenceLibrary)
      .Property("running", [](const ImageTrackingSession& s) { return s.tracker_ && s.tracker_->Running(); });
}

void ImageTrackingSession::OnCreated() {
  // The frame size the tracker is tuned for; the camera may give another.
  camera_ = std::make_shared<DeviceCamera>(DeviceCameraOptions(640, 480, FilterMode::Trilinear));
  ReferenceImageLibrary library;
  std::string error;
  // The tracker is made only from a library that loaded. Either failure leaves tracker_ null, and
  // the later steps check for that.
  if (LoadReferenceImageLibrary(Assets::Path(referenceLibrary).string(), &library, &error))
    tracker_ = Service<IImageTracking>::Get().MakeTracker(library, &error);
  if (!tracker_) Log::Error("Image tracking is off: " + error);
}

void ImageTrackingSession::OnEnabled() {
  camera_->Play();
  if (tracker_ && camera_->WebCam) tracker_->Start(camera_->WebCam);
}

void ImageTrackingSession::OnDisabled() {
  if (tracker_) tracker_->Stop();
  camera_->Stop();
}

void ImageTrackingSession::OnDestroyed() {
  // The tracker goes before the camera, because it was started on that camera's capture.
  tracker_.reset();
  if (camera_) camera_->Destroy();
}
