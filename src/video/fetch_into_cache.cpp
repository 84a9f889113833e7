#include "video/fetch_into_cache.h"

#include "engine/service.h"
#include "platform/files/files.h"
#include "platform/http/http.h"

RoutineOf<CachedVideo> FetchIntoCache(CacheFetch fetch) {
  if (fetch.reuse && Files::Exists(fetch.file)) co_return CachedVideo{fetch.file, true, {}};
  auto request = Service<IHttp>::Get().Download(fetch.url, fetch.file);
  co_await *request;
  if (request->Error().empty()) co_return CachedVideo{fetch.file, false, {}};
  co_return CachedVideo{{}, false, request->Error()};
}
