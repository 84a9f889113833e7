#pragma once
// The platform services the video components use, with the defaults they fall back on when the app
// provides none (the libmpv player and the libcurl client).
#include <memory>

#include "platform/http/http.h"
#include "platform/video/video_player.h"

std::unique_ptr<IVideoPlayer> CreateVideoPlayer();
IHttp& VideoHttp();
// Asks the runtime to give back memory of assets nothing uses any more.
void ReleaseUnusedAssets();
