#pragma once
// IDeviceCam over the platform camera capture of the default device (Service<ICameraService>).
// Without a camera service the camera never becomes ready.
#include <memory>
#include <string>

#include "platform/camera/camera_capture.h"
#include "scanning/reader/device_cam.h"
#include "scanning/reader/device_camera_options.h"

class DeviceCamera : public IDeviceCam {
 public:
  enum class ReadStatus { İnitialize = 0, Running = 1, Paused = 2 };

  DeviceCamera();
  explicit DeviceCamera(const DeviceCameraOptions& cameraOptions);
  // A camera over a given capture (tests, or a capture opened elsewhere); null means no camera.
  DeviceCamera(const DeviceCameraOptions& cameraOptions, std::shared_ptr<ICameraCapture> capture);
  ~DeviceCamera() override;

  const std::shared_ptr<ICameraCapture> WebCam;

  ICameraCapture* Texture() override { return WebCam.get(); }
  int32_t Width() override { return width_; }
  int32_t Height() override { return height_; }
  void SetSize() override;
  void Play() override;
  void Stop() override;
  void Destroy() override;
  bool IsPlaying() override;
  bool IsReady() override;
  int32_t GetChecksum() override;
  Pixels GetPixels(Pixels data) override;
  float GetRotation() override;
  bool IsVerticallyMirrored() override;
  Vec3 GetEulerAngles() override { return {0, 0, GetRotation()}; }
  Vec3 GetScale() override { return {1, IsVerticallyMirrored() ? -1.0f : 1.0f, 1}; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
};

using ReadStatus = DeviceCamera::ReadStatus;

// The text GetChecksum hashes: sum of width and height, device name, rotation angle.
std::string CameraChecksumText(int width, int height, const std::string& deviceName, int rotation);
