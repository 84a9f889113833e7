#pragma once
// Test double: a camera that shows chosen frames, with a chosen size, rotation, mirroring and
// settle time, and records what was asked of it. Main loop only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera/camera_capture.h"

class ScriptedCamera : public ICameraCapture {
 public:
  struct Frame {
    Pixels pixels;
    int width = 0, height = 0;
  };

  std::string deviceName = "Scripted Camera";
  int rotation = 0;
  bool mirrored = false;
  // While starting (within settleSeconds of Play on `clock`) the capture reports startupWidth, as
  // devices do before their first real frame.
  double settleSeconds = 0;
  int startupWidth = 16;
  std::function<double()> clock;  // seconds; required when settleSeconds > 0 or frames play at a rate
  double framesPerSecond = 0;     // > 0: frames play in turn at this rate from Play, looping
  bool noDevice = false;          // plays as a machine without a camera: no frames, NoDevice()
  // As a device does, the view on show is captured again at every look (a new serial each time);
  // false: a frame keeps its serial until another is shown, for tests of what a serial decides.
  bool repeats = true;
  int plays = 0, stops = 0;

  // A single frame of this size shown from now on (black when `pixels` is empty).
  void Show(int width, int height, Pixels pixels = {});
  void Show(Frame frame);
  void ShowSequence(std::vector<Frame> frames);
  // Shows an image file (PNG, JPEG), as the scripted driver's camera command does; false when unreadable.
  bool ShowFile(const std::string& path);

  void Play() override;
  void Stop() override {
    if (playing_) ++stops;
    playing_ = false;
  }
  bool IsPlaying() const override { return playing_; }
  int CurrentWidth() const override;
  int CurrentHeight() const override;
  std::string DeviceName() const override { return deviceName; }
  int RotationAngle() const override { return rotation; }
  bool VerticallyMirrored() const override { return mirrored; }
  CameraFrame LatestFrame() const override;
  bool NoDevice() const override { return playing_ && noDevice; }
  // Index of the frame on show now, or -1 while starting or without frames.
  int FrameIndex() const;

 private:
  bool Starting() const;
  struct Shown {
    std::shared_ptr<const Pixels> pixels;
    int width = 0, height = 0;
  };
  std::vector<Shown> frames_;
  bool playing_ = false;
  double playedAt_ = 0;
  uint64_t changes_ = 0;
  // The serial of the last look and what was on show then.
  mutable uint64_t serial_ = 0;
  mutable int lastIndex_ = -1;
  mutable uint64_t lastChanges_ = 0;
};

// Hands out one shared ScriptedCamera as the default device.
class ScriptedCameraService : public ICameraService {
 public:
  std::shared_ptr<ScriptedCamera> camera = std::make_shared<ScriptedCamera>();
  int opens = 0;
  std::vector<std::string> shownFiles;

  std::shared_ptr<ICameraCapture> OpenDefault(int, int) override {
    ++opens;
    return camera;
  }
  bool ShowFile(const std::string& path, std::string* error) override;
};
