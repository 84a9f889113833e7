#pragma once
// The device service on a desktop: vibration through an SDL haptic device when one is plugged in
// (counted either way), screen saver off while the app asks never to sleep, rotation settings kept
// (a desktop window does not turn), the language from the locale, the camera always allowed.
#include <functional>

#include "platform/device/device.h"

struct _SDL_Haptic;

class DesktopDevice : public IDevice {
 public:
  DesktopDevice();
  ~DesktopDevice() override;
  DesktopDevice(const DesktopDevice&) = delete;
  DesktopDevice& operator=(const DesktopDevice&) = delete;

  // Run by ReleaseUnusedAssets; the app points it at Renderer::ReleaseUnusedTextures.
  std::function<void()> releaseUnusedAssets;
  // Run by Quit; the app ends its loop.
  std::function<void()> quit;

  void Vibrate() override;
  bool CanVibrate() const override { return haptic_ != nullptr; }
  void SetNeverSleep(bool neverSleep) override;
  void SetAutoRotation(const AutoRotation& allowed) override;
  std::string SystemLanguage() override;
  bool HasCameraPermission() override { return true; }
  void RequestCameraPermission() override {}
  void ReleaseUnusedAssets() override;
  void Quit() override;

  int vibrations() const { return vibrations_; }
  bool hasHaptic() const { return haptic_ != nullptr; }
  bool neverSleep() const { return neverSleep_; }
  const AutoRotation& autoRotation() const { return autoRotation_; }

 private:
  _SDL_Haptic* haptic_ = nullptr;
  bool hapticSubsystem_ = false;
  int vibrations_ = 0;
  bool neverSleep_ = false;
  AutoRotation autoRotation_;
};
