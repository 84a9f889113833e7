/*
 * Passes device requests on to SDL and to callbacks the app sets. The constructor keeps the first
 * haptic device able to rumble; without one, a vibration is still counted but nothing plays.
 */
#include "platform/device/desktop/desktop_device.h"

#include <SDL.h>

#include "platform/device/system_language.h"

namespace {
// The length of a phone's default vibration.
constexpr Uint32 kVibrationMs = 400;
}  // namespace

DesktopDevice::DesktopDevice() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
  // Kept apart from haptic_: the subsystem can be up with no usable device and must still be shut
  // down.
  hapticSubsystem_ = true;
  for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
    } else {
      SDL_HapticClose(h);
    }
  }
}

DesktopDevice::~DesktopDevice() {
  // The device must be closed while its subsystem is still up.
  if (haptic_) SDL_HapticClose(haptic_);
  if (hapticSubsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void DesktopDevice::Vibrate() {
  ++vibrations_;
  if (haptic_) SDL_HapticRumblePlay(haptic_, 0.75f, kVibrationMs);
}

void DesktopDevice::SetNeverSleep(bool on) {
  neverSleep_ = on;
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void DesktopDevice::SetAutoRotation(const AutoRotation& allowed) { autoRotation_ = allowed; }

std::string DesktopDevice::SystemLanguage() { return SystemLanguageFromEnvironment(); }

void DesktopDevice::ReleaseUnusedAssets() {
  if (releaseUnusedAssets) releaseUnusedAssets();
}

void DesktopDevice::Quit() {
  if (quit) quit();
}
