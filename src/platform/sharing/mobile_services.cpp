/*
 * Keeps one process-wide product page address behind a mutex and normalises typed text into the
 * form it expects. The parser never touches the stored address, and the setter stores its argument
 * unchecked, so typed text has to go through the parser first.
 */
#include "platform/sharing/mobile_services.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {
std::mutex gMutex;
std::string gProductPage = kDefaultProductPage;

bool HostCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }
}  // namespace

std::string ProductPageAddress() {
  std::lock_guard lock(gMutex);
  // The copy is made before the lock is released, so a later set cannot change the caller's
  // string.
  return gProductPage;
}

void SetProductPageAddress(std::string address) {
  std::lock_guard lock(gMutex);
  gProductPage = std::move(address);
}

std::optional<std::string> ParseProductPageAddress(std::string_view text, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (auto scheme = lower.find("://"); scheme != std::string::npos) {
    std::string name = lower.substr(0, scheme);
    if (name != "http" && name != "https") return fail("solo se pueden compartir páginas web (http o https)");
    text.remove_prefix(scheme + 3);
  }
  // "Quimbaro.es:8080/Juego" splits into name "Quimbaro.es", port ":8080" with its colon, and path
  // "/Juego". Without a slash or colon, find gives npos and the path or port is left empty.
  std::string_view host = text.substr(0, text.find('/'));
  std::string_view path = text.substr(host.size());
  std::string_view name = host.substr(0, host.find(':'));
  std::string_view port = host.substr(name.size());
  if (name.empty() || name.find('.') == std::string_view::npos || name.front() == '.' || name.back() == '.' ||
      name.front() == '-' || !std::all_of(name.begin(), name.end(), HostCharacter))
    return fail("no hay un sitio web en «" + std::string(text) + "»");
  // No port is fine, but a lone colon (size 1) is refused.
  if (!port.empty() &&
      (port.size() == 1 || !std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; })))
    return fail("el puerto de «" + std::string(text) + "» no es válido");
  // Letters, digits and URL punctuation only: nothing a share sheet or a clipboard would mangle.
  for (char c : path)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f || c == '"' || c == '<' ||
        c == '>' || c == '\\')
      return fail("la dirección de la página no puede llevar espacios ni caracteres especiales (codifícalos con %)");
  // Only the name is lower-cased, since a path can be case-sensitive: the example above becomes
  // "quimbaro.es:8080/Juego".
  std::string address(name);
  std::transform(address.begin(), address.end(), address.begin(), [](unsigned char c) { return std::tolower(c); });
  return address + std::string(port) + std::string(path);
}
