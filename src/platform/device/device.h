#pragma once
// The device the app runs on: vibration, screen, orientation, language, camera permission, quit.
#include <string>

struct AutoRotation {
  bool portrait = true;
  bool portraitUpsideDown = true;
  bool landscapeLeft = true;
  bool landscapeRight = true;
  bool operator==(const AutoRotation&) const = default;
};

class IDevice {
 public:
  static constexpr const char* kServiceName = "IDevice";
  virtual ~IDevice() = default;
  virtual void Vibrate() = 0;  // the single default vibration
  // Whether Vibrate is felt at all (a desktop without a rumble device is not).
  virtual bool CanVibrate() const { return true; }
  virtual void SetNeverSleep(bool neverSleep) = 0;
  virtual void SetAutoRotation(const AutoRotation& allowed) = 0;
  virtual std::string SystemLanguage() = 0;  // English name ("Spanish"), "Unknown" when not known
  virtual bool HasCameraPermission() = 0;
  virtual void RequestCameraPermission() = 0;  // does not wait for the answer
  virtual void ReleaseUnusedAssets() = 0;
  virtual void Quit() = 0;
};
