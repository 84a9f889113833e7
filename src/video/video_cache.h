#pragma once
// Where downloaded videos are kept. Three naming rules share one folder; the names must stay exactly as
// they are formed here, because files already stored on devices carry them.
//   A: the text between the last upper-case "F" and the last "?" (".../clips%2Fintro.mp4?v=2" -> "intro.mp4")
//   B: the URL from its last "/" on, query included ("/intro.mp4?v=2", kept under the folder as "intro.mp4?v=2")
//   C: the packaged file name as given
// A name that is empty, "." or "..", or holds a path separator is no name: nothing is written outside
// the folder.
#include <string>
#include <string_view>

struct CacheName {
  std::string name;     // the file name inside the cache folder, when formed
  std::string problem;  // why no name could be formed; empty when name is good
  bool Ok() const { return problem.empty(); }
};

// Leading and trailing white space removed.
std::string TrimUrl(std::string_view url);

// Scene data and the driver may name a video by its object name in the content store
// ("instructions%2Fcomo-jugar.mp4?v=1"); anything with a scheme is already a full address.
std::string ResolveVideoUrl(const std::string& trimmedUrl);

CacheName CacheNameRuleA(std::string_view trimmedUrl);
CacheName CacheNameRuleB(std::string_view trimmedUrl);
CacheName CacheNameRuleC(std::string_view trimmedName);
bool IsSafeCacheName(std::string_view name);

// Writable data folder + "/Data".
std::string VideoCacheFolder();
// Rules A and B live in the cache folder; rule C lies directly in the writable data folder.
std::string CachedVideoPath(const std::string& name);
std::string PackagedCopyPath(const std::string& name);
std::string FileAddress(const std::string& path);  // "file://" + path, the player's form
// A file URL for the HTTP client, every byte of the path but "/" and unreserved ones percent-encoded.
std::string LocalFileUrl(const std::string& path);
