#pragma once
// Device camera capture: the platform side of the camera source. A capture delivers frames as
// 32-bit pixels (bytes red, green, blue, alpha in memory), sized by whatever the device gives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Pixels = std::vector<uint32_t>;

// Packs one pixel so that its bytes in memory are r, g, b, a.
constexpr uint32_t PackRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// A frame as the device delivered it. Its pixels are never changed afterwards, so a preview and a
// decoder may both hold them, on any thread, without copying.
struct CameraFrame {
  std::shared_ptr<const Pixels> pixels;  // width x height, top row first; null before the first frame
  int width = 0;
  int height = 0;
  uint64_t serial = 0;  // increases with every new frame
};

// One open capture of a camera device. Main loop only; implementations grab off the main loop
// so that no call here waits for the device, and wake the main loop (MainQueue::Wake) with each
// new frame.
class ICameraCapture {
 public:
  virtual ~ICameraCapture() = default;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  // Size of the current frame; small (0) until the device has delivered one.
  virtual int CurrentWidth() const = 0;
  virtual int CurrentHeight() const = 0;
  virtual std::string DeviceName() const = 0;
  virtual int RotationAngle() const = 0;  // degrees, clockwise
  virtual bool VerticallyMirrored() const = 0;
  // The current frame; its serial tells a new frame from one already seen.
  virtual CameraFrame LatestFrame() const = 0;
  // True while playing with no device to read (no camera): no frames come until one appears.
  virtual bool NoDevice() const = 0;
};

// Opens captures of the default camera device. Reached through Service<ICameraService>; with no
// service provided there is no camera at all.
class ICameraService {
 public:
  static constexpr const char* kServiceName = "ICameraService";
  virtual ~ICameraService() = default;
  // A capture of the default device asking for this size; not started.
  virtual std::shared_ptr<ICameraCapture> OpenDefault(int requestedWidth, int requestedHeight) = 0;
  // From now on every open and future capture shows this image, folder of images or video file
  // (looping). False, with a reason in `error`, when the file cannot be shown; nothing changes then.
  virtual bool ShowFile(const std::string& path, std::string* error) = 0;
};
