#pragma once
// Real camera backends over OpenCV: a V4L2 webcam, or a file (image, folder of images, video) that
// plays as the camera, looping. Frames are grabbed on a thread per playing capture.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/camera/camera_capture.h"

struct CameraSource {
  enum class Kind { Device, Image, Folder, Video };
  Kind kind = Kind::Device;
  std::string path;     // device path ("/dev/video0") or file path; empty for a device index
  int deviceIndex = 0;  // used when kind is Device and path is empty
  std::string Name() const;
};

// "" or a number picks a webcam by index, "/dev/video*" by path; anything else must be an existing
// image, folder of images or video file. False, with a reason in `error`, otherwise.
bool ParseCameraSource(const std::string& deviceOrPath, CameraSource* out, std::string* error);

class OpenCvCapture;

class OpenCvCameraService : public ICameraService {
 public:
  // `mirrored` is reported as the captures' vertical mirroring (some webcams deliver flipped rows).
  explicit OpenCvCameraService(CameraSource source, bool mirrored = false);
  ~OpenCvCameraService() override;

  std::shared_ptr<ICameraCapture> OpenDefault(int requestedWidth, int requestedHeight) override;
  bool ShowFile(const std::string& path, std::string* error) override;
  CameraSource Source() const;

 private:
  mutable std::mutex mutex_;
  CameraSource source_;
  bool mirrored_;
  std::shared_ptr<std::atomic<bool>> warned_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::weak_ptr<OpenCvCapture>> captures_;
};

// For the command line's --camera DEVICE|PATH: the service to provide, or null with a reason.
std::unique_ptr<ICameraService> MakeCameraService(const std::string& deviceOrPath, std::string* error);
