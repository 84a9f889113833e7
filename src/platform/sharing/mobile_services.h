#pragma once
// The mobile services kit: start-up, the app's installation time, sharing an address, and the
// player's documents (where to keep one, showing it).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
  // Where the player keeps documents (the desktop's documents folder, else the home folder); empty
  // on a platform without one.
  virtual std::filesystem::path DocumentsFolder() { return {}; }
  // Shows a document with the platform's viewer, without waiting for it; false when it cannot.
  virtual bool OpenDocument(const std::filesystem::path& file) {
    (void)file;
    return false;
  }
};

// The product web page the share buttons share: host and path, no scheme. A setting: this
// default until the command line (--share-url) gives another.
inline constexpr const char* kDefaultProductPage = "quimbaro.es/juego";
std::string ProductPageAddress();
void SetProductPageAddress(std::string address);
// An address as a person writes it ("https://quimbaro.es/juego", "quimbaro.es/juego") in the form
// the share buttons use (host in lower case, and path; no scheme), or nullopt with the reason
// (Spanish, for the player who typed it).
std::optional<std::string> ParseProductPageAddress(std::string_view text, std::string* error);
