/*
 * Plays one video at a time into an Image widget and obtains videos through the cache. The player
 * reports end, error and frame events through handlers attached at the first run, which pass them
 * on to the component's hooks, while the pictures themselves are polled from the player on each
 * OnFrame. Each download or copy method starts a routine that derives a cache name from the
 * address, awaits FetchIntoCache and hands the resulting file address to Load, or to SetLoad when
 * the video should not start. The status label and typevideocall are shared by these routines, so
 * the latest call decides what they say.
 */
#include "video/new_video_manager.h"

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/device/device.h"
#include "platform/files/files.h"
#include "platform/http/http.h"
#include "platform/http/url_mask.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "video/fetch_into_cache.h"
#include "video/video_cache.h"

NewVideoManager::NewVideoManager() = default;
NewVideoManager::~NewVideoManager() = default;

// OnFirstRun uses the player without a null check, so it has to be made here, before the first
// run.
void NewVideoManager::OnCreated() { videoplayer = Service<IVideoPlayers>::Get().Create(); }

// The handlers capture a raw player pointer. That holds because the component owns the player and
// the handlers are stored inside that same player.
void NewVideoManager::OnFirstRun() {
  SetTarget();
  IVideoPlayer* p = videoplayer.get();
  p->onError = [this, p](const std::string& e) { OnErrorEvent(p, e); };
  p->onEndReached = [this, p] { OnEndReached(p); };
  p->onFrameReady = [this, p](std::int64_t frameIndex) { OnFrameReady(p, frameIndex); };
  // Looks at the player's own source, not at m_strFileName: a file name that was only set as a
  // field does not start by itself here, but waits for Play().
  if (m_bAutoPlay && !videoplayer->Source().empty()) videoplayer->Play();
}

// The handlers are attached once, at the first run; a component switched off and on again no longer
// hears the player's end, error and frame notifications.
void NewVideoManager::OnDisabled() {
  if (!videoplayer) return;
  videoplayer->onError = nullptr;
  videoplayer->onEndReached = nullptr;
  videoplayer->onFrameReady = nullptr;
}

void NewVideoManager::OnFrame() { ShowTexture(); }

// Copies pixels only when the frame's serial differs from the last one shown, so a paused video or
// a screen faster than the video costs no repeated copies. With serial 7 shown, another 7 is
// skipped and 8 is copied. Nothing is drawn until SetTarget or the first frame has set
// textureBound_.
void NewVideoManager::ShowTexture() {
  if (!textureBound_ || !textureTarget || !videoplayer) return;
  const VideoFrame& f = videoplayer->Frame();
  if (f.serial == shownSerial_ || f.pixels.empty()) return;
  shownSerial_ = f.serial;
  textureTarget->SetPixels(f.width, f.height, f.pixels.data());
}

// An empty text also switches the label's object off, so ShowStatus({}) is the way to hide it; the
// next non-empty text switches it on again.
void NewVideoManager::ShowStatus(const std::string& text) {
  if (!statusLabel) return;
  statusLabel->SetText(text);
  statusLabel->object().SetActive(!text.empty());
}

void NewVideoManager::SetTarget() {
  if (!videoplayer) return;
  // Play-on-start is m_bAutoPlay, applied at the first run; frames only go to textureTarget.
  videoplayer->SetLooping(m_bLoop);
  textureBound_ = true;
  ShowTexture();
}

// Remembers the address even without a player. Looping is applied on each load because m_bLoop may
// have changed since the last one, and the source must be set before Play.
void NewVideoManager::Load(const std::string& url) {
  m_strFileName = url;
  if (videoplayer) {
    videoplayer->SetLooping(m_bLoop);
    videoplayer->SetSource(url);
    videoplayer->Play();
  }
  Log::Info("Is done and playing " + MaskUrlQuery(url));
}

// Like Load, but leaves the video unstarted: a later Play() finds the source already set.
void NewVideoManager::SetLoad(const std::string& url) {
  if (OnVideoFirstFrameReady.HasListeners()) OnVideoFirstFrameReady.Invoke();
  m_strFileName = url;
  if (videoplayer) {
    videoplayer->SetLooping(m_bLoop);
    videoplayer->SetSource(url);
  }
}

void NewVideoManager::Play() {
  if (!videoplayer) return;
  // Falls back on m_strFileName only when the player has no source, so a video that is already
  // loaded or paused resumes without being opened again.
  if (videoplayer->Source().empty() && !m_strFileName.empty()) videoplayer->SetSource(m_strFileName);
  videoplayer->Play();
}

void NewVideoManager::Pause() {
  if (videoplayer) videoplayer->Pause();
}

void NewVideoManager::Stop() {
  if (videoplayer) videoplayer->Stop();
}

void NewVideoManager::UnLoad() { Stop(); }

// Only index 1 matters here; later frames reach the image through OnFrame.
void NewVideoManager::OnFrameReady(IVideoPlayer* source, std::int64_t frameIndex) {
  if (frameIndex == 1) OnFirstFrameReady(source, frameIndex);
}

void NewVideoManager::OnFirstFrameReady(IVideoPlayer*, std::int64_t frameIndex) {
  // Forgets the last serial so that the first picture of a new video is copied even if its serial
  // equals the one last shown, for example 12 after 12.
  shownSerial_ = 0;
  textureBound_ = true;
  ShowTexture();
  // typevideocall keeps its value until the next DownloadStream or DownloadStreamGame; a plain
  // Load does not reset it.
  if (typevideocall == "instruction") m_eventOnVideoFirstFrameReady.Raise();
  Log::Info("FrameReady First Ready: " + std::to_string(frameIndex));
}

void NewVideoManager::OnErrorEvent(IVideoPlayer*, const std::string& e) {
  m_eventOnVideoError.Raise();
  Log::Error(e);
}

void NewVideoManager::OnEndReached(IVideoPlayer*) {
  m_eventOnEnd.Raise();
  Log::Info("Se acavbo");
}

void NewVideoManager::DownloadStream(const std::string& strURL) {
  // Set before the routine starts, because the first-frame handler reads it once the video plays.
  typevideocall = "instruction";
  DownloadStreamingVideoAndLoad2(strURL);
}

void NewVideoManager::DownloadStreamGame(const std::string& strURL) {
  typevideocall = "game";
  DownloadStreamingVideoAndLoad2(strURL);
}

void NewVideoManager::DownloadStreamingVideoAndLoad2(const std::string& strURL) {
  StartRoutine(CachedFetch(strURL, true));
}

// Fetches like DownloadStreamingVideoAndLoad2, but ends in SetLoad, so the video is ready and not
// playing.
void NewVideoManager::DownloadOnlyStreamingVideo(const std::string& strURL) {
  StartRoutine(CachedFetch(strURL, false));
}

void NewVideoManager::DownloadStreamingVideoAndLoad(const std::string& strURL) { StartRoutine(AlwaysDownload(strURL)); }

void NewVideoManager::CopyStreamingAssetVideoAndLoad(const std::string& strURL) { StartRoutine(CopyPackaged(strURL)); }

// Rule A: a stored copy is played without any network access; otherwise the video is downloaded,
// stored and played, and when it cannot be downloaded or stored the URL is streamed directly. A
// server whose certificate is not trusted is never streamed from: that is an error for the player.
Routine NewVideoManager::CachedFetch(std::string strURL, bool play) {
  // The routine holds its own copy of the address, since it goes on after the caller's string may
  // be gone. Trimming and resolving come first so that the cache name is derived from the final
  // address.
  strURL = ResolveVideoUrl(TrimUrl(strURL));
  if (strURL.empty()) co_return;
  auto hand = [this, play](const std::string& address) {
    if (play)
      Load(address);
    else
      SetLoad(address);
  };
  // Without a usable name there is nowhere to store the video, so it is streamed and the cache is
  // left alone.
  CacheName name = CacheNameRuleA(strURL);
  Log::Info("Download and streaming " + MaskUrlQuery(strURL));
  if (!name.Ok()) {
    Log::Warning("No cache name for this address (" + name.problem + "), streaming it directly");
    hand(strURL);
    co_return;
  }
  // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
  CacheFetch fetch{strURL, CachedVideoPath(name.name)};
  // Whole percent, rounded down: 3,000,000 of 12,000,000 bytes gives 25. An unknown length (zero
  // or less) shows 0 and avoids dividing by zero.
  fetch.progress = [this](long long received, long long expected) {
    ShowStatus(Phrase("Descargando… %d %%", {expected > 0 ? received * 100 / expected : 0}));
  };
  CachedVideo video = co_await FetchIntoCache(fetch);
  // Hides the progress before the outcome is examined; a failure text set further down therefore
  // stays visible.
  ShowStatus({});
  if (video.fromCache) {
    Log::Info("load path we");
    hand(FileAddress(video.file));
    co_return;
  }
  // Has to return before the general fallback below, which would stream from the same server.
  if (video.failure == HttpFailure::Certificate) {
    Log::Error(video.error);
    ShowStatus(Phrase("No se pudo cargar el vídeo. %s", {FetchFailureText(video.failure)}));
    m_eventOnVideoError.Raise();
    co_return;
  }
  // Other errors do not end the routine. They are logged, and a disk failure is also explained on
  // screen, since the video still plays, just unsaved.
  if (!video.error.empty()) Log::Error(video.error);
  if (video.failure == HttpFailure::Disk)
    ShowStatus(Phrase("%s Se reproduce sin guardarlo.", {FetchFailureText(video.failure)}));
  // An empty file means nothing was stored, so the network address is handed over instead of a
  // file address.
  hand(video.file.empty() ? strURL : FileAddress(video.file));
  Service<IDevice>::Get().ReleaseUnusedAssets();
}

// Rule B, without the reuse check: always downloads, then plays the stored copy.
Routine NewVideoManager::AlwaysDownload(std::string strURL) {
  strURL = ResolveVideoUrl(TrimUrl(strURL));
  Log::Info("DownloadStreamingVideo : " + MaskUrlQuery(strURL));
  CacheName name = CacheNameRuleB(strURL);
  // Unlike CachedFetch, a missing name ends the routine here without streaming.
  if (!name.Ok()) {
    Log::Warning("No cache name for this address: " + name.problem);
    co_return;
  }
  // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
  CacheFetch fetch{strURL, CachedVideoPath(name.name), false};
  CachedVideo video = co_await FetchIntoCache(fetch);
  // A failure leaves the player as it was: the reason goes to the status label, and the address is
  // not streamed in place of the file.
  if (video.error.empty()) {
    Load(FileAddress(video.file));
  } else {
    Log::Error(video.error);
    ShowStatus(Phrase("No se pudo cargar el vídeo. %s", {FetchFailureText(video.failure)}));
  }
  Service<IDevice>::Get().ReleaseUnusedAssets();
}

// Rule C: a packaged video copied once into the writable data folder.
Routine NewVideoManager::CopyPackaged(std::string strURL) {
  // Only trimmed, not resolved as a video URL, because the name refers to a file under the assets
  // folder.
  strURL = TrimUrl(strURL);
  CacheName name = CacheNameRuleC(strURL);
  if (!name.Ok()) {
    Log::Warning("No copy name for " + strURL + ": " + name.problem);
    co_return;
  }
  std::string path = PackagedCopyPath(name.name);
  // Existence alone decides; the stored copy is not compared with the packaged file.
  if (Files::Exists(path)) {
    Load(FileAddress(path));
    co_return;
  }
  Log::Info("CopyStreamingAssetVideoAndLoad : " + name.name);
  // Escaped, so that a "%2F" or "%2E" in the name cannot reach another file once the URL is decoded.
  // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
  CacheFetch fetch{LocalFileUrl((Assets::Root() / name.name).string()), path, false};
  // The copy runs through the same fetch as a download, with a file URL as its source, so success
  // and failure are read from the same result.
  CachedVideo video = co_await FetchIntoCache(fetch);
  if (video.error.empty()) {
    Log::Info(path);
    Load(FileAddress(path));
  } else {
    Log::Error(video.error);
  }
}

void NewVideoManager::Describe(TypeBuilder<NewVideoManager>& t) {
  // These are the services the code above reaches through Service<>::Get().
  t.Needs<IVideoPlayers>();
  t.Needs<IHttp>();
  t.Needs<IDevice>();
  // Play is overloaded, so its operation goes through a lambda: without a value it resumes the
  // current video, with a string it loads that address.
  t.Field("m_strFileName", &NewVideoManager::m_strFileName)
      .Field("textureTarget", &NewVideoManager::textureTarget)
      .Field("statusLabel", &NewVideoManager::statusLabel)
      .Field("m_bLoop", &NewVideoManager::m_bLoop)
      .Field("m_bAutoPlay", &NewVideoManager::m_bAutoPlay)
      .Field("typevideocall", &NewVideoManager::typevideocall)
      .Hook("m_eventOnEnd", &NewVideoManager::m_eventOnEnd)
      .Hook("m_eventOnVideoError", &NewVideoManager::m_eventOnVideoError)
      .Hook("m_eventOnVideoFirstFrameReady", &NewVideoManager::m_eventOnVideoFirstFrameReady)
      .Op("Load", &NewVideoManager::Load)
      .Op("SetLoad", &NewVideoManager::SetLoad)
      .Op(
          "Play", [](NewVideoManager& m, const Value& v) { v.Empty() ? m.Play() : m.Play(v.As<std::string>()); }, true)
      .Op("Pause", &NewVideoManager::Pause)
      .Op("Stop", &NewVideoManager::Stop)
      .Op("UnLoad", &NewVideoManager::UnLoad)
      .Op("PlayGame", &NewVideoManager::PlayGame)
      .Op("SetTarget", &NewVideoManager::SetTarget)
      .Op("DownloadStream", &NewVideoManager::DownloadStream)
      .Op("DownloadStreamGame", &NewVideoManager::DownloadStreamGame)
      .Op("DownloadStreamingVideoAndLoad2", &NewVideoManager::DownloadStreamingVideoAndLoad2)
      .Op("DownloadOnlyStreamingVideo", &NewVideoManager::DownloadOnlyStreamingVideo)
      .Op("DownloadStreamingVideoAndLoad", &NewVideoManager::DownloadStreamingVideoAndLoad)
      .Op("CopyStreamingAssetVideoAndLoad", &NewVideoManager::CopyStreamingAssetVideoAndLoad);
}
