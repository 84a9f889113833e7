#pragma once
// The one way videos reach the cache: a stored copy is used without any request, otherwise the
// address is downloaded into the cached file (written as it arrives, in place only once complete).
// Runs inside a routine of the caller: `CachedVideo v = co_await FetchIntoCache({...});`.
#include <string>

#include "engine/routine.h"

struct CacheFetch {
  std::string url;    // what to download
  std::string file;   // the cached copy
  bool reuse = true;  // a stored copy is taken as it is
};

struct CachedVideo {
  std::string file;        // the stored copy; empty when there is none
  bool fromCache = false;  // it was stored already and nothing was requested
  std::string error;       // why there is no copy
};

RoutineOf<CachedVideo> FetchIntoCache(CacheFetch fetch);
