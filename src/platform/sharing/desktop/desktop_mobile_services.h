#pragma once
// The desktop kit: sharing puts the address on the system clipboard; the installation time is kept
// in a small file of the writable data folder; documents go to the XDG documents folder and open in
// the desktop's viewer (xdg-open), both asked of the desktop's own tools by argument, never a shell.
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
  std::filesystem::path DocumentsFolder() override;
  bool OpenDocument(const std::filesystem::path& file) override;

  // Where notices go; the app points it at its renderer's toast.
  std::function<void(const std::string& text, double seconds)> notice;

 private:
  bool initialized_ = false;
};
