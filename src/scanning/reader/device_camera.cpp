/*
 * Adapts a platform capture to the interface the QR reader uses. The capture is fixed at
 * construction and may be null, in which case the calls do nothing or return neutral values. Width
 * and Height stay 0 until SetSize copies the capture's current size, and the reader takes 0 as not
 * yet measured.
 */
#include "scanning/reader/device_camera.h"

#include <algorithm>

#include "engine/service.h"

namespace {
std::shared_ptr<ICameraCapture> OpenDefaultCapture(const DeviceCameraOptions& o) {
  return Service<ICameraService>::Get().OpenDefault(o.WebcamTextureRequestedWidth, o.WebcamTextureRequestedHeight);
}

// FNV-1a: stable within a run, which is all the settle test needs.
int32_t Fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  // The bytes are read as unsigned so that those above 127 do not sign-extend into the hash; the
  // multiplication wraps modulo 2^32.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return int32_t(h);
}
}  // namespace

std::string CameraChecksumText(int width, int height, const std::string& deviceName, int rotation) {
  // A 640 x 480 capture named "Cam" turned by 90 degrees gives "1120Cam90".
  return std::to_string(width + height) + deviceName + std::to_string(rotation);
}

DeviceCamera::DeviceCamera() : DeviceCamera(DeviceCameraOptions::Default()) {}

DeviceCamera::DeviceCamera(const DeviceCameraOptions& cameraOptions)
    : DeviceCamera(cameraOptions, OpenDefaultCapture(cameraOptions)) {}

DeviceCamera::DeviceCamera(const DeviceCameraOptions&, std::shared_ptr<ICameraCapture> capture)
    : WebCam(std::move(capture)) {}

DeviceCamera::~DeviceCamera() = default;

void DeviceCamera::SetSize() {
  if (!WebCam) return;
  width_ = WebCam->CurrentWidth();
  height_ = WebCam->CurrentHeight();
}

void DeviceCamera::Play() {
  if (WebCam) WebCam->Play();
}

void DeviceCamera::Stop() {
  if (WebCam) WebCam->Stop();
}

void DeviceCamera::Destroy() {
  // Only stops the capture; WebCam is const and keeps its reference until this object is gone.
  if (WebCam && WebCam->IsPlaying()) WebCam->Stop();
}

bool DeviceCamera::IsPlaying() { return WebCam && WebCam->IsPlaying(); }

// Readiness needs a width of at least 100 and a rotation in quarter turns: 640 at 270 degrees
// passes, 16 at 0 does not.
bool DeviceCamera::IsReady() { return WebCam && WebCam->CurrentWidth() >= 100 && WebCam->RotationAngle() % 90 == 0; }

int32_t DeviceCamera::GetChecksum() {
  if (!WebCam) return 0;
  return Fnv1a(CameraChecksumText(WebCam->CurrentWidth(), WebCam->CurrentHeight(), WebCam->DeviceName(),
                                  WebCam->RotationAngle()));
}

Pixels DeviceCamera::GetPixels(Pixels data) {
  if (!WebCam) return {};
  const size_t size = size_t(WebCam->CurrentWidth()) * size_t(WebCam->CurrentHeight());
  const CameraFrame frame = WebCam->LatestFrame();
  if (data.size() == size && size > 0 && WebCam->IsPlaying()) {
    // If the latest frame is missing or of another size, the caller gets its own array back
    // unchanged.
    if (frame.pixels && frame.pixels->size() == size)
      std::copy(frame.pixels->begin(), frame.pixels->end(), data.begin());
    return data;
  }
  if (frame.pixels) return *frame.pixels;
  // No frame has come yet, so the answer is a zeroed array of the current size.
  return Pixels(size, 0);
}

float DeviceCamera::GetRotation() { return WebCam ? -float(WebCam->RotationAngle()) : 0.0f; }

bool DeviceCamera::IsVerticallyMirrored() { return WebCam && WebCam->VerticallyMirrored(); }
