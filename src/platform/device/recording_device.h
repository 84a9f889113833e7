/*
 * Stores or counts each request in public fields and answers queries from fields a test can set
 * beforehand, so no real device is touched.
 */
#pragma once
// Test double: records what was asked of the device.
#include <string>

#include "platform/device/device.h"

class RecordingDevice : public IDevice {
 public:
  int vibrations = 0;
  bool canVibrate = true;
  bool neverSleep = false;
  int neverSleepCalls = 0;
  AutoRotation autoRotation;
  int autoRotationCalls = 0;
  std::string language = "Spanish";
  bool cameraPermission = true;
  int permissionRequests = 0;
  int assetReleases = 0;
  int quits = 0;

  void Vibrate() override { ++vibrations; }
  bool CanVibrate() const override { return canVibrate; }
  // Keeps the last value and counts calls separately, so a repeated request with the same value
  // still shows.
  void SetNeverSleep(bool on) override {
    neverSleep = on;
    ++neverSleepCalls;
  }
  void SetAutoRotation(const AutoRotation& allowed) override {
    autoRotation = allowed;
    ++autoRotationCalls;
  }
  std::string SystemLanguage() override { return language; }
  bool HasCameraPermission() override { return cameraPermission; }
  // Only counts; cameraPermission stays as the test set it, so granting is up to the test.
  void RequestCameraPermission() override { ++permissionRequests; }
  void ReleaseUnusedAssets() override { ++assetReleases; }
  void Quit() override { ++quits; }
};
