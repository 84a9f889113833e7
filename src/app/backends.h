#pragma once
// The real device services, made and provided for the app's whole run. Backends must outlive the
// engine and every component that uses a service.
#include <memory>
#include <string>
#include <vector>

struct AppOptions;
class DesktopDevice;

class Backends {
 public:
  // Returns null, with the reason in `error`, when a service the app cannot run without fails.
  static std::unique_ptr<Backends> Make(const AppOptions& options, std::string* error);
  ~Backends();

  // The app hands the device its quit and asset-release actions.
  DesktopDevice& Device() { return *device_; }

 private:
  Backends() = default;
  struct Holder {
    virtual ~Holder() = default;
  };
  template <class I, class T>
  void Provide(std::unique_ptr<T> impl);
  std::vector<std::unique_ptr<Holder>> owned_;  // destroyed in reverse order of making
  DesktopDevice* device_ = nullptr;
};
