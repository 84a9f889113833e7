#include "scanning/camera_preview.h"

#include <cstring>

#include "engine/object.h"

void CameraPreview::Attach(IDeviceCam& camera, Image& image) {
  camera_ = &camera;
  image_ = &image;
  image.object().transform.rotation = camera.GetEulerAngles();
  image.object().transform.scale = camera.GetScale();
  lastSerial_ = ~uint64_t(0);
  Refresh();
}

void CameraPreview::Refresh() {
  if (!Attached()) return;
  ICameraCapture* capture = camera_->Texture();
  if (!capture || capture->FrameSerial() == lastSerial_) return;
  int w = capture->CurrentWidth(), h = capture->CurrentHeight();
  if (w <= 0 || h <= 0) return;
  auto& bytes = image_->MutablePixels(w, h);
  // The capture's pixels are r, g, b, a bytes in memory, which is the image's layout.
  thread_local Pixels frame;
  if (!capture->CopyFrame(frame) || frame.size() != size_t(w) * h) return;
  std::memcpy(bytes.data(), frame.data(), frame.size() * sizeof(uint32_t));
  image_->Touch();
  lastSerial_ = capture->FrameSerial();
}
