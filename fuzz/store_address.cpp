// The store address builder: for an address and an object name both accepted, the built URL parses
// (by curl, as it will be fetched) to the store's own scheme, host and port, under the store's path,
// and no segment of it, even decoded, climbs out. Input: the address, a newline, the name.
#include <curl/curl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/content/store_address.h"

namespace {
struct Parsed {
  std::string scheme, host, port, path;
  bool ok = false;
};

Parsed Parse(const std::string& url) {
  Parsed p;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return p;
  auto part = [&](CURLUPart which, unsigned flags) {
    char* value = nullptr;
    std::string text;
    if (curl_url_get(u.get(), which, &value, flags) == CURLUE_OK && value) text = value;
    curl_free(value);
    return text;
  };
  p.scheme = part(CURLUPART_SCHEME, 0);
  p.host = part(CURLUPART_HOST, 0);
  p.port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  p.path = part(CURLUPART_PATH, CURLU_URLDECODE);
  p.ok = true;
  return p;
}

bool Climbs(const std::string& path) {
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  if (newline == std::string::npos) return 0;
  std::string address = input.substr(0, newline), name = input.substr(newline + 1);
  std::string why;
  if (!IsContentStoreAddress(address, &why) || !IsStoreObjectName(name)) return 0;
  SetContentStoreAddress(address);
  Parsed store = Parse(ContentStoreAddress());
  Parsed built = Parse(ContentStoreUrl(name));
  if (!store.ok || !built.ok) std::abort();
  if (built.scheme != store.scheme || built.host != store.host || built.port != store.port) std::abort();
  std::string prefix = store.path == "/" ? "/" : store.path + "/";
  if (built.path.rfind(prefix, 0) != 0 || Climbs(built.path)) std::abort();
  return 0;
}
