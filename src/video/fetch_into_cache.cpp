/*
 * Answers with a CachedVideo in every case: `file` is set and `error` empty on success, the
 * reverse on failure. The stored copy is tried first, and only then is a request made and polled.
 */
#include "video/fetch_into_cache.h"

#include <filesystem>

#include "engine/log.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/files/files.h"
#include "video/video_container.h"

RoutineOf<CachedVideo> FetchIntoCache(CacheFetch fetch) {
  if (fetch.reuse && Files::Exists(fetch.file)) {
    std::string problem = VideoFileProblem(fetch.file);
    if (problem.empty()) co_return CachedVideo{fetch.file, true, {}, HttpFailure::None, 0};
    Log::Warning("Stored video removed (" + problem + "): " + fetch.file);
    // This form reports through `ec` instead of throwing, and the result is not looked at: the
    // download is tried even when the removal failed.
    std::error_code ec;
    std::filesystem::remove(fetch.file, ec);
  }
  DownloadOptions options;
  options.resume = fetch.resume;
  options.acceptType = &VideoTypeProblem;
  // The same check that stored copies must pass above.
  options.acceptBody = &VideoFileProblem;
  auto request = Service<IHttp>::Get().Download(fetch.url, fetch.file, std::move(options));
  // Waits a frame between looks, so the game goes on; a request already done reports no progress.
  while (!request->IsDone()) {
    if (fetch.progress) fetch.progress(request->BytesReceived(), request->BytesExpected());
    co_await NextFrame{};
  }
  if (request->Error().empty()) co_return CachedVideo{fetch.file, false, {}, HttpFailure::None, request->Status()};
  co_return CachedVideo{{}, false, request->Error(), request->Failure(), request->Status()};
}

std::string FetchFailureText(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::Certificate:
      return N_("El servidor de vídeos no tiene un certificado de confianza.");
    case HttpFailure::Refused:
      return N_("El servidor no ha enviado un vídeo válido.");
    case HttpFailure::Disk:
      return N_("No hay sitio para guardar el vídeo (disco lleno o carpeta de datos sin permiso de escritura).");
    case HttpFailure::Transfer:
    case HttpFailure::None:
      break;
  }
  return N_("Revisa la conexión a internet.");
}
