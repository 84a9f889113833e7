/*
 * Turns a video's address into the name and path of its stored copy. An address is trimmed and
 * resolved first, then passed to one of the name rules, which all end in the same check of the
 * name. The result must be tested with Ok before a path is built from it, since the path functions
 * only join strings.
 */
#include "video/video_cache.h"

#include <cctype>

#include "platform/content/store_address.h"
#include "platform/files/files.h"

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A refused name is still returned beside its problem, so a non-empty name does not mean a usable
// one.
CacheName Checked(std::string name) {
  if (!IsSafeCacheName(name)) return {std::move(name), "unsafe file name"};
  return {std::move(name), {}};
}
}  // namespace

std::string TrimUrl(std::string_view url) {
  size_t b = 0, e = url.size();
  while (b < e && IsSpace(url[b])) ++b;
  while (e > b && IsSpace(url[e - 1])) --e;
  return std::string(url.substr(b, e - b));
}

// Empty input stays empty and does not become the address of the store itself.
std::string ResolveVideoUrl(const std::string& url) {
  if (url.empty() || url.find("://") != std::string::npos) return url;
  return ContentStoreUrl(url);
}

bool IsSafeCacheName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  // Names of our own unfinished writes are never finished files.
  return !Files::IsTemporaryName(name);
}

CacheName CacheNameRuleA(std::string_view u) {
  size_t q = u.rfind('?');
  if (q == std::string_view::npos) return {{}, "no \"?\" in the URL"};
  std::string_view head = u.substr(0, q);
  size_t k = u.rfind('F');
  if (k == std::string_view::npos) return {{}, "no \"F\" in the URL"};
  // The search for "F" covers the query too. Without this test, substr would throw for an "F"
  // behind the "?".
  if (k + 1 > head.size()) return {{}, "the last \"F\" lies after the \"?\""};
  std::string name(head.substr(k + 1));
  if (name.empty()) return {{}, "empty file name"};
  return Checked(std::move(name));
}

// Because the query belongs to the name, "a.mp4?v=1" and "a.mp4?v=2" are kept as two files.
CacheName CacheNameRuleB(std::string_view u) {
  size_t slash = u.rfind('/');
  if (slash == std::string_view::npos) return {{}, "no \"/\" in the URL"};
  std::string name(u.substr(slash + 1));
  if (name.empty()) return {{}, "empty file name"};
  return Checked(std::move(name));
}

CacheName CacheNameRuleC(std::string_view name) {
  if (name.empty()) return {{}, "empty file name"};
  return Checked(std::string(name));
}

std::string VideoCacheFolder() { return Files::DataFolder() + "/Data"; }

std::string CachedVideoPath(const std::string& name) { return VideoCacheFolder() + "/" + name; }

std::string PackagedCopyPath(const std::string& name) { return Files::DataFolder() + "/" + name; }

std::string FileAddress(const std::string& path) { return "file://" + path; }

std::string LocalFileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  // The bytes are read as unsigned because isalnum does not accept negative values and the shifts
  // index hex: the two UTF-8 bytes of "é" become "%C3%A9".
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
