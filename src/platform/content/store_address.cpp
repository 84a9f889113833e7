#include "platform/content/store_address.h"

#include <curl/curl.h>

#include <memory>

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
    if (i + 2 >= text.size()) return false;
    int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// A "." or ".." segment between slashes (either separator a server may honour).
bool HasDotSegment(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    std::string_view segment = path.substr(start, i - start);
    if (segment == "." || segment == "..") return true;
    start = i + 1;
  }
  return false;
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::string Part(CURLU* url, CURLUPart part, CURLUcode* code) {
  char* value = nullptr;
  *code = curl_url_get(url, part, &value, 0);
  std::string text = value ? value : "";
  curl_free(value);
  return text;
}
}  // namespace

std::string ContentStoreAddress() { return gAddress; }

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
  // Printable ASCII only (a host beyond ASCII is written in its xn-- form): curl would stop at a NUL,
  // and a "#" or "?" even with nothing after it would swallow every name appended.
  for (char c : address) {
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '\\') return fail("solo puede llevar caracteres ASCII visibles, sin espacios");
    if (c == '?') return fail("no puede llevar una consulta (?...)");
    if (c == '#') return fail("no puede llevar un fragmento (#...)");
  }
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return fail("no se puede comprobar la dirección");
  // Without a scheme guess: "127.0.0.1:8080" alone is not taken for an address.
  if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
    return fail("no es una dirección válida (http://... o https://...)");
  CURLUcode code;
  std::string scheme = Part(url.get(), CURLUPART_SCHEME, &code);
  if (code != CURLUE_OK || (scheme != "http" && scheme != "https"))
    return fail("debe empezar por http:// o https://");
  // curl accepts "http:/host" and other spellings the store's addresses are not written in.
  if (address.rfind(scheme + "://", 0) != 0) return fail("debe empezar por http:// o https://");
  std::string host = Part(url.get(), CURLUPART_HOST, &code);
  if (host.empty() || code != CURLUE_OK) return fail("le falta el servidor");
  if (host.size() > 253) return fail("el nombre del servidor es demasiado largo");
  Part(url.get(), CURLUPART_QUERY, &code);
  if (code != CURLUE_NO_QUERY) return fail("no puede llevar una consulta (?...)");
  Part(url.get(), CURLUPART_FRAGMENT, &code);
  if (code != CURLUE_NO_FRAGMENT) return fail("no puede llevar un fragmento (#...)");
  std::string path = Part(url.get(), CURLUPART_PATH, &code), decoded;
  if (code != CURLUE_OK || !Decode(path, decoded)) return fail("la ruta no es válida");
  for (char c : decoded)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return fail("la ruta no es válida");
  if (HasDotSegment(address.substr(scheme.size() + 3)) || HasDotSegment(decoded))
    return fail("la ruta no puede llevar segmentos . o ..");
  return true;
}

bool IsStoreObjectName(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.find("://") != std::string_view::npos) return false;
  for (char c : relative) {
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '\\' || c == '#') return false;
  }
  std::string_view path = relative.substr(0, relative.find('?'));
  std::string decoded;
  if (!Decode(relative, decoded)) return false;
  // What the store reads once it decodes the name: no control characters there either.
  for (char c : decoded)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  if (!Decode(path, decoded)) return false;
  return !HasDotSegment(path) && !HasDotSegment(decoded);
}
