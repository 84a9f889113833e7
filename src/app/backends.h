#pragma once
// The real device services, made and provided for the app's whole run. Backends must outlive the
// engine and every component that uses a service.
#include <memory>
#include <string>
#include <vector>

#include "app/backend_module.h"

struct AppOptions;
class DesktopDevice;

class Backends {
 public:
  // Returns null, with the reason in `error`, when a service the app cannot run without fails.
  static std::unique_ptr<Backends> Make(const AppOptions& options, std::string* error);
  ~Backends();

  // The app hands the device its quit and asset-release actions.
  DesktopDevice& Device() { return *device_; }
  // Opens the backend modules (video, camera, image tracking) on background threads, so the screens
  // that need them find them ready; called once the first frame is up.
  void PreloadModules();

 private:
  Backends() = default;
  struct Holder {
    virtual ~Holder() = default;
  };
  template <class I, class T>
  void Provide(std::unique_ptr<T> impl);
  BackendModule videoModule_{"quimbaro-video.so"};
  BackendModule cameraModule_{"quimbaro-camera.so"};
  BackendModule arModule_{"quimbaro-ar.so"};
  std::vector<std::unique_ptr<Holder>> owned_;  // destroyed in reverse order of making
  DesktopDevice* device_ = nullptr;
};
