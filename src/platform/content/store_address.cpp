/*
 * Keeps the store's base address and decides which texts may serve as that address or as a name
 * appended to it. Both checks work on the text alone, with no lookup or connection, and examine
 * the path as written and after one round of percent-decoding. Setting the address and joining a
 * URL do not run the checks, so a caller with outside input must do that first.
 */
#include "platform/content/store_address.h"

#include <arpa/inet.h>

#include <charconv>

namespace {
std::string gAddress = "http://127.0.0.1:8080";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes text; false when an escape is malformed.
bool Decode(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the "%": in "a%2" i is 1, and 1 + 2 reaches the size 3.
    if (i + 2 >= text.size()) return false;
    int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    // "%2F" gives 2 * 16 + 15 = 47, the slash.
    out += static_cast<char>(high * 16 + low);
    // Skips the digits, and the output is not scanned again: "%252E" becomes "%2E", not ".".
    i += 2;
  }
  return true;
}

// A "." or ".." segment between slashes (either separator a server may honour).
bool HasDotSegment(std::string_view path) {
  size_t start = 0;
  // Runs one past the end so that the last segment is tested too: in "a/.." it is cut out at i =
  // 4.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    std::string_view segment = path.substr(start, i - start);
    if (segment == "." || segment == "..") return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

std::string ContentStoreAddress() { return gAddress; }

// Dropping every trailing slash leaves exactly one between address and name when ContentStoreUrl
// joins them.
void SetContentStoreAddress(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  gAddress = std::move(address);
}

std::string ContentStoreUrl(const std::string& relative) { return gAddress + "/" + relative; }

bool IsContentStoreAddress(const std::string& address, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (address.size() > 2000) return fail("es demasiado larga");
  // Printable ASCII only (a host beyond ASCII is written in its xn-- form): a NUL would end the
  // address early for the C libraries it goes to, and a "#" or "?" would swallow every name appended.
  for (char c : address) {
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '\\') return fail("solo puede llevar caracteres ASCII visibles, sin espacios");
    if (c == '?') return fail("no puede llevar una consulta (?...)");
    if (c == '#') return fail("no puede llevar un fragmento (#...)");
  }
  std::string_view rest = address;
  if (rest.rfind("http://", 0) == 0)
    rest.remove_prefix(7);
  else if (rest.rfind("https://", 0) == 0)
    rest.remove_prefix(8);
  else
    return fail("debe empezar por http:// o https://");
  // "host:8443/v" splits into "host:8443" and "/v"; without a slash the whole rest is the host and
  // the path stays empty.
  size_t slash = rest.find('/');
  std::string_view host = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  // Every video address is logged: a password in it would be written out in the clear.
  if (host.find('@') != std::string_view::npos) return fail("no puede llevar usuario ni contraseña");

  std::string_view port;
  bool hasPort = false;
  // An IPv6 address has colons of its own, so its port is looked for after the bracket:
  // "[::1]:8080" gives "::1" and "8080".
  if (!host.empty() && host.front() == '[') {
    size_t close = host.find(']');
    if (close == std::string_view::npos) return fail("el servidor no es válido");
    std::string_view after = host.substr(close + 1);
    if (!after.empty() && after.front() != ':') return fail("el servidor no es válido");
    if (!after.empty()) port = after.substr(1), hasPort = true;
    host = host.substr(1, close - 1);
    in6_addr ip;
    // inet_pton needs a terminated string, and host is only a view into the address, hence the
    // copy.
    if (inet_pton(AF_INET6, std::string(host).c_str(), &ip) != 1) return fail("el servidor no es válido");
  } else {
    // Only the last colon counts; in "a:b:80" the host left is "a:b", which the character check
    // refuses.
    if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      hasPort = true;
      host = host.substr(0, colon);
    }
    if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._") !=
        std::string_view::npos)
      return fail("el servidor no es válido");
  }
  if (host.empty()) return fail("le falta el servidor");
  if (host.size() > 253) return fail("el nombre del servidor es demasiado largo");
  // hasPort tells "host:", refused for its empty port, from "host", which needs none.
  if (hasPort) {
    int number = 0;
    // from_chars stops at the first non-digit, so "80x" fails the end test; a number too big for
    // int fails through ec, and "-1" through the range.
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
      return fail("el puerto no es válido (1 a 65535)");
  }

  std::string decoded;
  if (!Decode(path, decoded)) return fail("la ruta no es válida");
  for (char c : decoded)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return fail("la ruta no es válida");
  // "/a%2F../b" shows no dot segment as written, but decodes to "/a/../b".
  if (HasDotSegment(path) || HasDotSegment(decoded)) return fail("la ruta no puede llevar segmentos . o ..");
  return true;
}

bool IsStoreObjectName(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.find("://") != std::string_view::npos) return false;
  for (char c : relative) {
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '\\' || c == '#') return false;
  }
  // Dot segments matter only before the "?", so "a.mp4?next=../b" passes, while escapes and
  // control characters are checked over the whole name.
  std::string_view path = relative.substr(0, relative.find('?'));
  std::string decoded;
  if (!Decode(relative, decoded)) return false;
  // What the store reads once it decodes the name: no control characters there either.
  for (char c : decoded)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  // Decode clears its output first, so decoded now holds the path alone.
  if (!Decode(path, decoded)) return false;
  return !HasDotSegment(path) && !HasDotSegment(decoded);
}
