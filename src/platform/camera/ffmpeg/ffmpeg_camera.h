#pragma once
// The real camera over FFmpeg: a V4L2 webcam (libavdevice), or a file (image, folder of images,
// video) that plays as the camera, looping. Frames are grabbed and converted on a thread per playing
// capture. FFmpeg is what the video player loads already; OpenCV's capture would add its image file
// libraries, about 40 MB resident.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/camera/camera_capture.h"
#include "platform/camera/camera_source.h"

class FfmpegCapture;

class FfmpegCameraService : public ICameraService {
 public:
  // `mirrored` is reported as the captures' vertical mirroring (some webcams deliver flipped rows).
  explicit FfmpegCameraService(CameraSource source, bool mirrored = false);
  ~FfmpegCameraService() override;

  std::shared_ptr<ICameraCapture> OpenDefault(int requestedWidth, int requestedHeight) override;
  bool ShowFile(const std::string& path, std::string* error) override;
  CameraSource Source() const;

 private:
  mutable std::mutex mutex_;
  CameraSource source_;
  bool mirrored_;
  std::shared_ptr<std::atomic<bool>> warned_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::weak_ptr<FfmpegCapture>> captures_;
};

// For the command line's --camera DEVICE|PATH: the service to provide, or null with a reason.
std::unique_ptr<ICameraService> MakeCameraService(const std::string& deviceOrPath, std::string* error);

// The entry point of the module the app opens (qb_backend MODULE): the service for `source`, or
// null with the reason in `error` (a file that cannot be shown). The caller owns the service.
extern "C" ICameraService* QbCreateCameraService(const CameraSource* source, std::string* error);
