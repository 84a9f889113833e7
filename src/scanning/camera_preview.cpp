/*
 * Passes camera frames to the image widget by sharing their pixels. Refresh does nothing until
 * Attach has run, and then acts only when the frame's serial differs from the last one shown.
 */
#include "scanning/camera_preview.h"

#include "engine/object.h"

void CameraPreview::Attach(IDeviceCam& camera, Image& image) {
  camera_ = &camera;
  image_ = &image;
  image.object().transform.rotation = camera.GetEulerAngles();
  image.object().transform.scale = camera.GetScale();
  // Forgets the previous camera's serial, so a new camera's first frame is not mistaken for one
  // already shown.
  lastSerial_ = ~uint64_t(0);
  Refresh();
}

void CameraPreview::Refresh() {
  if (!Attached()) return;
  ICameraCapture* capture = camera_->Texture();
  if (!capture) return;
  CameraFrame frame = capture->LatestFrame();
  if (!frame.pixels || frame.serial == lastSerial_) return;
  // The buffer must hold exactly width times height pixels, 307200 for 640 by 480; a rejected
  // frame leaves the previous picture and serial in place.
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels->size() != size_t(frame.width) * size_t(frame.height))
    return;
  // The capture's pixels are r, g, b, a bytes in memory, which is the image's layout.
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.pixels->data());
  image_->SharePixels(frame.width, frame.height, frame.pixels, bytes);
  lastSerial_ = frame.serial;
}
