#pragma once
// The camera source the QR reader decodes from and the scanner screens preview.
#include <cstdint>

#include "engine/math.h"
#include "platform/camera/camera_capture.h"

class IDeviceCam {
 public:
  virtual ~IDeviceCam() = default;
  // The capture texture for the preview; null when the device has no camera.
  virtual ICameraCapture* Texture() = 0;
  virtual int32_t Width() = 0;  // decode size, fixed by SetSize
  virtual int32_t Height() = 0;
  virtual void SetSize() = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Destroy() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsReady() = 0;
  virtual int32_t GetChecksum() = 0;
  // Writes the frame into `data` when it has the frame's size and the capture runs; otherwise
  // returns a new array with the frame. Pass the returned array back next time.
  virtual Pixels GetPixels(Pixels data) = 0;
  virtual float GetRotation() = 0;
  virtual bool IsVerticallyMirrored() = 0;
  virtual Vec3 GetEulerAngles() = 0;
  virtual Vec3 GetScale() = 0;
};
