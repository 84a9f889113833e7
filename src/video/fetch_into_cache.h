#pragma once
// The one way videos reach the cache: a stored copy that is a whole video is used without any
// request, otherwise the address is downloaded into the cached file (written as it arrives, in
// place only once complete and recognised as a video). A stored copy that is not a video (a web
// page, an empty or cut file left by an older version, a folder or FIFO under its name) is removed
// and fetched again.
// Runs inside a routine of the caller: `CachedVideo v = co_await FetchIntoCache({...});`.
#include <functional>
#include <string>

#include "engine/routine.h"
#include "platform/http/http.h"

struct CacheFetch {
  std::string url;      // what to download
  std::string file;     // the cached copy
  bool reuse = true;    // a stored copy is taken as it is
  bool resume = false;  // an unfinished download is kept and continued by the next one
  // What the store's manifest says of the video, when it says it: its size and SHA-256, and
  // without a size the most it may hold.
  long long size = -1;
  long long maxBytes = -1;
  std::string sha256{};
  // Each frame while the download runs: bytes so far and the whole size (-1 while unknown).
  std::function<void(long long received, long long expected)> progress{};
};

struct CachedVideo {
  std::string file;        // the stored copy; empty when there is none
  bool fromCache = false;  // it was stored already and nothing was requested
  std::string error;       // why there is no copy
  HttpFailure failure = HttpFailure::None;
  long status = 0;  // the HTTP status of a failed download; 0 when no server answered
};

RoutineOf<CachedVideo> FetchIntoCache(CacheFetch fetch);

// What to tell the player about a failed fetch, in Spanish.
std::string FetchFailureText(HttpFailure failure);
