/*
 * Joins a platform video player to the interface: OnCreated makes the player and turns its
 * callbacks into hooks, and OnFrame copies new pictures to `target`. Addresses are loaded by
 * LoadAddress, either straight from Load or at the end of a download routine, of which the newest
 * replaces the one before. `cue_` goes from StartDownload to the prepared callback and marks a
 * video to be made ready quietly. `errorText_` outranks the player's own state until the next load
 * or download clears it.
 */
#include "video/media_player.h"

#include <algorithm>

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

MediaPlayer::MediaPlayer() = default;
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::OnCreated() {
  player_ = Service<IVideoPlayers>::Get().Create();
  player_->SetLooping(m_bLoop);
  player_->onPrepared = [this] {
    // The flag lasts for one notice: the first one after a cue is swallowed, the next raises
    // OnReady.
    if (cue_) {
      cue_ = false;
      return;
    }
    OnReady.Raise();
  };
  player_->onEndReached = [this] { OnEnd.Raise(); };
  player_->onError = [this](const std::string& message) {
    Log::Error(message);
    // Set before the hook, so a listener that asks for the state already gets Error.
    errorText_ = N_("El vídeo no se puede reproducir.");
    OnVideoError.Raise();
  };
}

void MediaPlayer::OnFrame() { ShowFrame(); }

void MediaPlayer::ShowFrame() {
  if (!player_ || !target) return;
  const VideoFrame& f = player_->Frame();
  // A picture already shown is not copied again, and an empty frame leaves the last one in place.
  if (f.serial == shownSerial_ || f.pixels.empty()) return;
  shownSerial_ = f.serial;
  target->SetPixels(f.width, f.height, f.pixels.data());
}

// An empty text also switches the label's object off, which is how the status is hidden.
void MediaPlayer::ShowStatus(const std::string& text) {
  if (!statusLabel) return;
  statusLabel->SetText(text);
  statusLabel->object().SetActive(!text.empty());
}

void MediaPlayer::Fail(const std::string& text) {
  // The video before this one must not go on behind the error.
  if (player_) player_->Stop();
  errorText_ = text;
  ShowStatus({});
  OnVideoError.Raise();
}

void MediaPlayer::Load(const std::string& address) {
  // Forgotten so that Retry returns to this address and not to an older download.
  lastDownload_.clear();
  cue_ = false;
  if (download_) StopRoutine(download_);
  download_ = 0;
  ShowStatus({});
  LoadAddress(address);
}

// Unlike Load, leaves `cue_`, `lastDownload_` and the running routine alone. The download routine
// ends here, and going through Load would make it stop itself and lose its cue.
void MediaPlayer::LoadAddress(const std::string& address) {
  m_strFileName = ResolveVideoUrl(address);
  errorText_.clear();
  if (!player_) return;
  player_->SetLooping(m_bLoop);
  player_->SetSource(m_strFileName);
  // A cue overrides autoplay: the video is only prepared and waits for Play.
  if (m_bAutoPlay && !cue_)
    player_->Play();
  else
    player_->Prepare();
}

void MediaPlayer::Play() {
  if (!player_) return;
  // A file name set without a load (or a load before the player existed) is played from here.
  if (player_->Source() != m_strFileName) player_->SetSource(m_strFileName);
  player_->Play();
}

void MediaPlayer::Pause() {
  if (player_) player_->Pause();
}

void MediaPlayer::Stop() {
  if (player_) player_->Stop();
}

void MediaPlayer::UnLoad() {
  if (player_) player_->Stop();
}

void MediaPlayer::SeekTo(int position) {
  if (player_) player_->SeekPercent(position);
}

void MediaPlayer::SeekBy(double seconds) {
  if (!player_) return;
  const double duration = player_->DurationSeconds();
  double target = player_->PositionSeconds() + seconds;
  // In a video of 100 s, +10 from 95 stops at 100, and -10 from 5 stops at 0 below. While the
  // duration reads 0 there is no upper limit here.
  if (duration > 0) target = std::min(target, duration);
  player_->SeekSeconds(std::max(0.0, target));
}

double MediaPlayer::GetCurrentSeekSeconds() const { return player_ ? player_->PositionSeconds() : 0; }

void MediaPlayer::SetSeekBarValue(float fraction) {
  // The bar counts from 0 to 1 and the player in percent, so 0.25 becomes 25. SeekTo takes percent
  // already.
  if (player_) player_->SeekPercent(double(fraction) * 100.0);
}

float MediaPlayer::GetSeekBarValue() const { return player_ ? float(player_->PlayedFraction()) : 0.f; }

// The conversion cuts the decimals: 99.9 gives 99.
int MediaPlayer::GetCurrentSeekPercent() const { return player_ ? int(player_->PercentPosition()) : 0; }

VideoState MediaPlayer::GetCurrentState() const {
  // A download that failed left nothing to load: that is an error too, not a video still coming.
  if (!errorText_.empty()) return VideoState::Error;
  return player_ ? player_->State() : VideoState::NotReady;
}

std::string MediaPlayer::StateName() const {
  switch (GetCurrentState()) {
    case VideoState::NotReady:
      return "NOT_READY";
    case VideoState::Ready:
      return "READY";
    case VideoState::Playing:
      return "PLAYING";
    case VideoState::Paused:
      return "PAUSED";
    case VideoState::Stopped:
      return "STOPPED";
    case VideoState::End:
      return "END";
    case VideoState::Error:
      return "ERROR";
  }
  return "NOT_READY";
}

std::string MediaPlayer::StateText() const {
  switch (GetCurrentState()) {
    case VideoState::NotReady:
      return "cargándose";
    case VideoState::Ready:
      return "listo";
    case VideoState::Playing:
      return "reproduciéndose";
    case VideoState::Paused:
      return "en pausa";
    case VideoState::Stopped:
      return "parado";
    case VideoState::End:
      return "terminado";
    case VideoState::Error:
      return "con un error";
  }
  return "cargándose";
}

std::string MediaPlayer::SourceText() const {
  if (m_strFileName.empty()) return "sin vídeo";
  // Searching backward from position 0 can match only at the very start, so this tests the prefix;
  // any other address counts as the store.
  return m_strFileName.rfind("file://", 0) == 0 ? "desde la copia guardada en este equipo"
                                                : "directamente desde la tienda de vídeos";
}

void MediaPlayer::DownloadAndCue(const std::string& url) { StartDownload(url, true); }

void MediaPlayer::DownloadAndLoad(const std::string& url) { StartDownload(url, false); }

void MediaPlayer::StartDownload(const std::string& url, bool cue) {
  // Set first: a copy in the cache loads before the routine's first wait.
  cue_ = cue;
  lastDownload_ = url;
  errorText_.clear();
  // The latest request wins: an earlier download still running would load over it.
  if (download_) StopRoutine(download_);
  download_ = StartRoutine(DownloadAndLoadRoutine(url));
}

// Repeats the last download if there was one, otherwise reloads the current address; with neither
// it does nothing. A cue is not repeated: the video then loads normally, with autoplay if set.
void MediaPlayer::Retry() {
  cue_ = false;
  if (!lastDownload_.empty()) {
    DownloadAndLoad(lastDownload_);
  } else if (!m_strFileName.empty()) {
    LoadAddress(m_strFileName);
  }
}

// Takes the address by value because the routine goes on after its caller has returned, when a
// reference could be left dangling.
Routine MediaPlayer::DownloadAndLoadRoutine(std::string url) {
  url = ResolveVideoUrl(TrimUrl(url));
  CacheName name = CacheNameRuleB(url);
  if (!name.Ok()) {
    Log::Warning("No cache name for " + MaskUrlQuery(url) + ": " + name.problem);
    co_return;
  }
  // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
  CacheFetch fetch{url, CachedVideoPath(name.name)};
  fetch.progress = [this](long long received, long long expected) {
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 3000000
    // of 12000000 bytes gives 25. An unknown size (-1) shows 0.
    int percent = expected > 0 ? int(received * 100 / expected) : 0;
    ShowStatus(Phrase("Descargando… %d %%", {percent}));
  };
  CachedVideo video = co_await FetchIntoCache(fetch);
  // Tested before the general error below, since a disk failure carries an error text too and
  // would end in Fail.
  if (video.failure == HttpFailure::Disk) {
    // Nothing stored is lost: the video plays straight from the store instead.
    Log::Error(video.error);
    LoadAddress(url);
    ShowStatus(Phrase("%s Se reproduce sin guardarlo.", {FetchFailureText(video.failure)}));
    co_return;
  }
  if (!video.error.empty()) {
    Log::Error(video.error);
    Fail(FetchFailureText(video.failure));
    co_return;
  }
  ShowStatus({});
  LoadAddress(FileAddress(video.file));
  if (!video.fromCache) Service<IDevice>::Get().ReleaseUnusedAssets();
}

// IHttp is listed although it is not used directly here: FetchIntoCache needs it for the
// downloads. DownloadAndCue is not among the operations, so it is reached from code.
void MediaPlayer::Describe(TypeBuilder<MediaPlayer>& t) {
  t.Needs<IVideoPlayers>();
  t.Needs<IHttp>();
  t.Needs<IDevice>();
  t.Field("m_strFileName", &MediaPlayer::m_strFileName)
      .Field("target", &MediaPlayer::target)
      .Field("statusLabel", &MediaPlayer::statusLabel)
      .Field("m_bAutoPlay", &MediaPlayer::m_bAutoPlay)
      .Field("m_bLoop", &MediaPlayer::m_bLoop)
      .Property("state", &MediaPlayer::StateName)
      .Property("seekBarValue", &MediaPlayer::GetSeekBarValue)
      .Property("errorText", &MediaPlayer::ErrorText)
      .Property("seekPercent", &MediaPlayer::GetCurrentSeekPercent)
      .Property("seekSeconds", &MediaPlayer::GetCurrentSeekSeconds)
      .Property("stateText", &MediaPlayer::StateText)
      .Property("sourceText", &MediaPlayer::SourceText)
      .Hook("OnReady", &MediaPlayer::OnReady)
      .Hook("OnEnd", &MediaPlayer::OnEnd)
      .Hook("OnVideoError", &MediaPlayer::OnVideoError)
      .Op("Load", &MediaPlayer::Load)
      .Op("Play", &MediaPlayer::Play)
      .Op("Pause", &MediaPlayer::Pause)
      .Op("Stop", &MediaPlayer::Stop)
      .Op("UnLoad", &MediaPlayer::UnLoad)
      .Op("SeekTo", &MediaPlayer::SeekTo)
      .Op("SeekBy", &MediaPlayer::SeekBy)
      .Op("SetSeekBarValue", &MediaPlayer::SetSeekBarValue)
      .Op("DownloadAndLoad", &MediaPlayer::DownloadAndLoad)
      .Op("Retry", &MediaPlayer::Retry);
}
