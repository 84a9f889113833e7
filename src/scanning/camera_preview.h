#pragma once
// Shows the camera's newest frame in a preview texture widget when a new one has arrived. The
// widget shares the camera's frame (frames never change once delivered): nothing is copied until
// the renderer uploads it.
#include <cstdint>

#include "engine/ref.h"
#include "scanning/reader/device_cam.h"
#include "toolkit/image.h"

class CameraPreview {
 public:
  // Shows the camera in `image`: its rotation and scale become the image's, as the preview needs.
  // The camera must outlive the preview's attachment; the image may go first.
  void Attach(IDeviceCam& camera, Image& image);
  void Detach() {
    camera_ = nullptr;
    image_ = nullptr;
  }
  // Main loop, once per frame.
  void Refresh();
  bool Attached() const { return camera_ && image_; }

 private:
  IDeviceCam* camera_ = nullptr;
  Ref<Image> image_;
  uint64_t lastSerial_ = ~uint64_t(0);
};
