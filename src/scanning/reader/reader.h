#pragma once
// The QR reader interface: turns camera frames into decoded strings, delivered on the main loop.
#include <functional>
#include <memory>
#include <string>

#include "engine/callback.h"
#include "scanning/reader/device_cam.h"
#include "scanning/reader/device_camera.h"
#include "scanning/reader/device_camera_options.h"
#include "scanning/reader/qr_result.h"

class IReader {
 public:
  // Type (empty for typed codes) and value of what was read.
  using ScanCallback = std::function<void(const std::string& type, const std::string& value)>;

  virtual ~IReader() = default;
  // Listeners get the reader as sender; Subscribe's Subscription removes them.
  virtual Callback<IReader&>& StatusChanged() = 0;
  virtual Callback<IReader&>& OnReady() = 0;
  virtual ReadStatus Status() const = 0;
  virtual IResult* Result() = 0;
  virtual IDeviceCam* Camera() = 0;
  virtual const DeviceCameraOptions& deviceCamOptions() const = 0;
  virtual void Scan(ScanCallback callback) = 0;
  virtual void Stop() = 0;
  virtual void Update() = 0;  // the per-frame step, main loop only
  virtual void Destroy() = 0;
};
