#include "platform/http/url_mask.h"

std::string MaskUrlQuery(std::string_view url) {
  size_t q = url.find('?');
  if (q == std::string_view::npos) return std::string(url);
  size_t hash = url.find('#', q);
  std::string_view query = url.substr(q + 1, hash == std::string_view::npos ? std::string_view::npos : hash - q - 1);
  std::string out(url.substr(0, q + 1));
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    std::string_view pair = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      // A bare word ("?secret") is masked whole: it may be the secret itself.
      out += eq == std::string_view::npos ? std::string("***") : std::string(pair.substr(0, eq)) + "=***";
    }
    if (amp == std::string_view::npos) break;
    out += '&';
    start = amp + 1;
  }
  // The fragment never leaves the device, but it is dropped too so nothing after "?" shows.
  return out;
}
