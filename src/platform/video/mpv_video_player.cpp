#include "platform/video/mpv_video_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/main_queue.h"

struct MpvVideoPlayer::Impl {
  MpvVideoPlayer* owner = nullptr;
  MpvOptions options;
  mpv_handle* mpv = nullptr;
  mpv_render_context* render = nullptr;
  std::weak_ptr<Impl> self;

  std::string source;
  VideoState state = VideoState::NotReady;
  bool opened = false;      // a loadfile was issued for the current source and not stopped
  bool loaded = false;      // FILE_LOADED seen for it
  bool wantPlay = false;
  bool looping = false;
  int loadsPending = 0;     // loadfile commands whose START_FILE has not arrived
  int userSeeksPending = 0;
  bool loopSeek = false;
  std::int64_t framesSinceLoad = 0;
  double lastFramePts = -1;
  VideoFrame frame;
  int renderWidth = 0;
  int renderHeight = 0;
  mutable double lastPosition = 0;
  mutable double lastDuration = 0;
  mutable double lastPercent = 0;

  static void Wakeup(void* ctx) { static_cast<Impl*>(ctx)->Notify(); }

  // mpv threads: no mpv call here, only a wake-up of the main loop. Not coalesced: a dropped wake-up
  // (the queue is cleared on shutdown) must not leave the player deaf; extra pumps find nothing to do.
  void Notify() {
    MainQueue::Post([w = self] {
      if (auto s = w.lock()) s->Pump();
    });
  }

  bool Setup() {
    mpv = mpv_create();
    if (!mpv) return false;
    auto opt = [&](const char* k, const std::string& v) { mpv_set_option_string(mpv, k, v.c_str()); };
    opt("config", "no");
    opt("terminal", "no");
    opt("vo", "libmpv");
    opt("idle", "yes");
    opt("keep-open", "no");
    opt("ytdl", "no");
    opt("load-scripts", "no");
    opt("osc", "no");
    opt("input-default-bindings", "no");
    opt("input-vo-keyboard", "no");
    opt("hwdec", "no");
    opt("audio-display", "no");
    opt("network-timeout", std::to_string(options.networkTimeoutSeconds));
    if (!options.audioOutput.empty()) opt("ao", options.audioOutput);
    if (options.speed != 1.0) opt("speed", std::to_string(options.speed));
    if (mpv_initialize(mpv) < 0) return false;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render, mpv, params) < 0) {
      render = nullptr;
      return false;
    }
    mpv_set_wakeup_callback(mpv, &Impl::Wakeup, this);
    mpv_render_context_set_update_callback(render, &Impl::Wakeup, this);
    return true;
  }

  void Shutdown() {
    if (render) {
      mpv_render_context_set_update_callback(render, nullptr, nullptr);
      mpv_render_context_free(render);
      render = nullptr;
    }
    if (mpv) {
      mpv_set_wakeup_callback(mpv, nullptr, nullptr);
      mpv_terminate_destroy(mpv);
      mpv = nullptr;
    }
  }

  void SetFlag(const char* name, bool on) {
    if (mpv) mpv_set_property_string(mpv, name, on ? "yes" : "no");
  }

  void Open(bool play) {
    if (!mpv || source.empty()) return;
    SetFlag("pause", !play);
    // Our "file://" addresses carry the raw path, while mpv would percent-decode a file URL (a cached
    // "a%2Fb.mp4" would become "a/b.mp4"), so local files go to mpv as plain paths.
    std::string target = source;
    if (target.rfind("file://", 0) == 0) target.erase(0, 7);
    const char* cmd[] = {"loadfile", target.c_str(), "replace", nullptr};
    if (mpv_command(mpv, cmd) < 0) return;
    opened = true;
    loaded = false;
    // mpv wakes us only when its event queue turns non-empty; a wake-up lost earlier would leave
    // events queued for ever, so every load also schedules a drain.
    Notify();
    ++loadsPending;
    framesSinceLoad = 0;
    lastFramePts = -1;
    userSeeksPending = 0;
    loopSeek = false;
    lastPosition = lastDuration = lastPercent = 0;
    state = VideoState::NotReady;
  }

  double GetDouble(const char* name, double& cache) const {
    double v = 0;
    if (mpv && loaded && mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &v) >= 0 && std::isfinite(v)) cache = v;
    return cache;
  }

  void ReadVideoSize() {
    std::int64_t w = 0, h = 0;
    if (mpv_get_property(mpv, "dwidth", MPV_FORMAT_INT64, &w) < 0 ||
        mpv_get_property(mpv, "dheight", MPV_FORMAT_INT64, &h) < 0 || w <= 0 || h <= 0)
      return;
    double scale = std::min({1.0, double(options.maxWidth) / double(w), double(options.maxHeight) / double(h)});
    renderWidth = std::max(1, int(std::lround(double(w) * scale)));
    renderHeight = std::max(1, int(std::lround(double(h) * scale)));
  }

  void RenderFrame() {
    if (renderWidth <= 0) ReadVideoSize();
    if (renderWidth <= 0) return;
    frame.width = renderWidth;
    frame.height = renderHeight;
    frame.pixels.resize(size_t(renderWidth) * size_t(renderHeight) * 4);
    int size[2] = {renderWidth, renderHeight};
    size_t stride = size_t(renderWidth) * 4;
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.pixels.data()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(render, params) < 0) return;
    // "rgb0" leaves the fourth byte undefined; the widgets expect opaque RGBA.
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
    ++frame.serial;
  }

  // Main loop: drains mpv's events, then renders a due frame. Callbacks may destroy the player, so
  // every step checks that mpv is still there.
  void Pump() {
    auto keep = self.lock();
    while (mpv) {
      mpv_event* ev = mpv_wait_event(mpv, 0);
      if (ev->event_id == MPV_EVENT_NONE) break;
      switch (ev->event_id) {
        case MPV_EVENT_START_FILE:
          if (loadsPending > 0) --loadsPending;
          break;
        case MPV_EVENT_FILE_LOADED:
          if (loadsPending > 0 || !opened) break;
          loaded = true;
          renderWidth = renderHeight = 0;
          state = wantPlay ? VideoState::Playing : VideoState::Ready;
          if (owner->onPrepared) owner->onPrepared();
          break;
        case MPV_EVENT_VIDEO_RECONFIG:
          ReadVideoSize();
          break;
        case MPV_EVENT_SEEK:
          if (userSeeksPending > 0)
            --userSeeksPending;
          else if (looping && loaded)
            loopSeek = true;
          break;
        case MPV_EVENT_PLAYBACK_RESTART:
          userSeeksPending = 0;
          if (loopSeek) {
            loopSeek = false;
            if (owner->onEndReached) owner->onEndReached();
          }
          break;
        case MPV_EVENT_END_FILE: {
          auto* end = static_cast<mpv_event_end_file*>(ev->data);
          // Ends of files we already replaced or stopped are old news.
          if (loadsPending > 0 || !opened) break;
          if (end->reason == MPV_END_FILE_REASON_EOF) {
            opened = loaded = false;
            state = VideoState::End;
            lastPosition = lastDuration;
            lastPercent = 100;
            if (owner->onEndReached) owner->onEndReached();
          } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            opened = loaded = false;
            state = VideoState::Error;
            std::string message = std::string("Video error: ") + mpv_error_string(end->error);
            if (owner->onError) owner->onError(message);
          }
          break;
        }
        default:
          break;
      }
    }
    if (!mpv || !render) return;
    if (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME) {
      if (!opened) return;
      // mpv also asks for redraws: of a picture already shown (at the end, after a pause), and of an
      // empty screen once the file is closing, which would blank the last picture. Only a picture
      // with a new position is a new frame.
      double pts = -1;
      if (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &pts) < 0 || !std::isfinite(pts)) return;
      RenderFrame();
      if (framesSinceLoad > 0 && pts == lastFramePts) return;
      lastFramePts = pts;
      std::int64_t index = framesSinceLoad++;
      if (owner->onFrameReady) owner->onFrameReady(index);
    }
  }
};

MpvVideoPlayer::MpvVideoPlayer(MpvOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->owner = this;
  impl_->options = std::move(options);
  impl_->self = impl_;
  if (!impl_->Setup()) impl_->Shutdown();
}

MpvVideoPlayer::~MpvVideoPlayer() {
  impl_->Shutdown();
  impl_->owner = nullptr;
}

bool MpvVideoPlayer::Ok() const { return impl_->mpv != nullptr; }

void MpvVideoPlayer::SetSource(const std::string& address) {
  if (impl_->opened) Stop();
  impl_->source = address;
  impl_->state = VideoState::NotReady;
}

const std::string& MpvVideoPlayer::Source() const { return impl_->source; }

void MpvVideoPlayer::Prepare() {
  impl_->wantPlay = false;
  if (!impl_->opened) impl_->Open(false);
}

void MpvVideoPlayer::Play() {
  auto& m = *impl_;
  if (!m.mpv) {
    m.state = VideoState::Error;
    if (onError) onError("Video error: the player is not available");
    return;
  }
  if (m.source.empty()) return;
  m.wantPlay = true;
  if (!m.opened) {
    m.Open(true);
    return;
  }
  m.SetFlag("pause", false);
  if (m.loaded) m.state = VideoState::Playing;
}

void MpvVideoPlayer::Pause() {
  auto& m = *impl_;
  m.wantPlay = false;
  if (!m.opened) return;
  m.SetFlag("pause", true);
  if (m.loaded) m.state = VideoState::Paused;
}

void MpvVideoPlayer::Stop() {
  auto& m = *impl_;
  m.wantPlay = false;
  if (m.opened && m.mpv) {
    const char* cmd[] = {"stop", nullptr};
    mpv_command(m.mpv, cmd);
  }
  m.opened = m.loaded = false;
  m.state = VideoState::Stopped;
}

void MpvVideoPlayer::SetLooping(bool loop) {
  impl_->looping = loop;
  if (impl_->mpv) mpv_set_property_string(impl_->mpv, "loop-file", loop ? "inf" : "no");
}

bool MpvVideoPlayer::Looping() const { return impl_->looping; }

void MpvVideoPlayer::SeekSeconds(double seconds) {
  auto& m = *impl_;
  if (!m.loaded || !m.mpv) return;
  double duration = DurationSeconds();
  // mpv reads a negative absolute time as counted from the end; ours means the start.
  seconds = std::max(0.0, duration > 0 ? std::min(seconds, duration) : seconds);
  std::string value = std::to_string(seconds);
  const char* cmd[] = {"seek", value.c_str(), "absolute+exact", nullptr};
  if (mpv_command_async(m.mpv, 0, cmd) >= 0) ++m.userSeeksPending;
}

void MpvVideoPlayer::SeekPercent(double percent) {
  auto& m = *impl_;
  if (!m.loaded || !m.mpv) return;
  std::string value = std::to_string(std::clamp(percent, 0.0, 100.0));
  const char* cmd[] = {"seek", value.c_str(), "absolute-percent+exact", nullptr};
  if (mpv_command_async(m.mpv, 0, cmd) >= 0) ++m.userSeeksPending;
}

double MpvVideoPlayer::PositionSeconds() const { return impl_->GetDouble("time-pos", impl_->lastPosition); }

double MpvVideoPlayer::DurationSeconds() const { return impl_->GetDouble("duration", impl_->lastDuration); }

double MpvVideoPlayer::PlayedFraction() const {
  if (impl_->state == VideoState::End) return 1.0;
  double d = DurationSeconds();
  if (d <= 0) return 0;
  return std::clamp(PositionSeconds() / d, 0.0, 1.0);
}

double MpvVideoPlayer::PercentPosition() const {
  if (impl_->state == VideoState::End) return 100.0;
  return impl_->GetDouble("percent-pos", impl_->lastPercent);
}

VideoState MpvVideoPlayer::State() const { return impl_->state; }

const VideoFrame& MpvVideoPlayer::Frame() const { return impl_->frame; }
