#pragma once
// Shared helpers for the reader tests: frames with a QR code, a scripted camera behind DeviceCamera.
#include <memory>
#include <string>

#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/camera/scripted_camera.h"
#include "scanning/reader/device_camera.h"

// A w x h frame, light grey, with the QR code of `text` in the middle (no code when text is empty).
inline ScriptedCamera::Frame CodeFrame(const std::string& text, int w = 640, int h = 480) {
  ScriptedCamera::Frame f{Pixels(size_t(w) * h, PackRgba(230, 230, 230)), w, h};
  if (text.empty()) return f;
  int side = std::min(w, h) * 2 / 3;
  auto code = ZXingBarcodes().EncodeQR(text, side, side);
  int x0 = (w - side) / 2, y0 = (h - side) / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (!code[size_t(y) * side + x]) f.pixels[size_t(y0 + y) * w + x0 + x] = PackRgba(20, 20, 20);
  return f;
}

struct ScriptedDeviceCamera {
  std::shared_ptr<ScriptedCamera> capture = std::make_shared<ScriptedCamera>();
  std::shared_ptr<DeviceCamera> camera = std::make_shared<DeviceCamera>(DeviceCameraOptions::Default(), capture);
};
