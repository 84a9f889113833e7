#pragma once
// The AR tracking runtime: a camera of its own and the platform's image tracker over it, both
// running while this component runs. Scene data names the reference image library, a file under
// the packaged assets. Main loop only.
#include <memory>
#include <string>

#include "engine/registry.h"
#include "platform/ar/image_tracking.h"
#include "scanning/reader/device_camera.h"

class ImageTrackingSession : public Component {
 public:
  std::string referenceLibrary = "boards/library.json";

  // The camera the tracker looks through, for the screen's preview; null before creation.
  IDeviceCam* Camera() const { return camera_.get(); }
  // Null when the library could not be read or used (logged): nothing is ever tracked then.
  IImageTracker* Tracker() const { return tracker_.get(); }

  static void Describe(TypeBuilder<ImageTrackingSession>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  std::shared_ptr<DeviceCamera> camera_;
  std::unique_ptr<IImageTracker> tracker_;
};
