#pragma once
// The desktop kit: sharing puts the address on the system clipboard; the installation time is kept
// in a small file of the writable data folder.
#include <functional>

#include "platform/sharing/mobile_services.h"

class DesktopMobileServices : public IMobileServices {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Initialize() override { initialized_ = true; }
  std::int64_t InstallationTime() override;
  bool ShareUrl(const std::string& address, const std::string& subject) override;
  void ShowNotice(const std::string& text, double seconds) override {
    if (notice) notice(text, seconds);
  }

  // Where notices go; the app points it at its renderer's toast.
  std::function<void(const std::string& text, double seconds)> notice;

 private:
  bool initialized_ = false;
};
