/*
 * Lookups prefer the service the app registered; a missing device makes ReleaseUnusedAssets do
 * nothing.
 */
#include "video/video_services.h"

#include "engine/service.h"
#include "platform/device/device.h"
#include "platform/http/curl_http.h"
#include "platform/video/mpv_video_player.h"

std::unique_ptr<IVideoPlayer> CreateVideoPlayer() {
  if (auto* players = Service<IVideoPlayers>::Find()) return players->Create();
  return std::make_unique<MpvVideoPlayer>();
}

IHttp& VideoHttp() {
  if (auto* http = Service<IHttp>::Find()) return *http;
  // Built on first need and kept, so the returned reference stays valid after the call.
  static CurlHttp fallback;
  return fallback;
}

void ReleaseUnusedAssets() {
  if (auto* device = Service<IDevice>::Find()) device->ReleaseUnusedAssets();
}
