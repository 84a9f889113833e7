#pragma once
// The mobile services kit: start-up, the app's installation time and sharing an address.
#include <cstdint>
#include <string>

class IMobileServices {
 public:
  static constexpr const char* kServiceName = "IMobileServices";
  virtual ~IMobileServices() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Initialize() = 0;
  // Seconds since the epoch when the app first ran here; the kit keeps it under its own key.
  virtual std::int64_t InstallationTime() = 0;
  // Shares an address with a subject. True when the address went to the clipboard (the desktop
  // has no share sheet), so the caller should tell the player.
  virtual bool ShareUrl(const std::string& address, const std::string& subject) = 0;
  // A short notice over everything (a toast), for a few seconds.
  virtual void ShowNotice(const std::string& text, double seconds) = 0;
};

// The product web page shared by the share buttons: host and path, no scheme (a setting).
std::string ProductPageAddress();
void SetProductPageAddress(std::string address);
