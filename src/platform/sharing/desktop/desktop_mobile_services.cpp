#include "platform/sharing/desktop/desktop_mobile_services.h"

#include <SDL.h>

#include <chrono>

#include "engine/log.h"
#include "platform/files/files.h"

std::int64_t DesktopMobileServices::InstallationTime() {
  std::string path = Files::DataFolder() + "/installation_time";
  std::string text, refusal;
  if (Files::ReadAllBytes(path, text, 64, &refusal)) {
    try {
      return std::stoll(text);
    } catch (const std::exception&) {
      // A damaged record is replaced by a fresh one below.
    }
  }
  // A folder or FIFO under the name would stop the fresh record from taking its place.
  if (!refusal.empty()) Files::Discard(path, refusal);
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  Files::CreateDirectory(Files::DataFolder());
  Files::WriteAllBytes(path, std::to_string(now.count()));
  return now.count();
}

bool DesktopMobileServices::ShareUrl(const std::string& address, const std::string&) {
  // SDL's clipboard needs its video subsystem, so this is checked before the copy.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    Log::Warning("No clipboard to share " + address);
    return false;
  }
  if (SDL_SetClipboardText(address.c_str()) != 0) {
    Log::Warning(std::string("Cannot copy the link: ") + SDL_GetError());
    return false;
  }
  return true;
}
