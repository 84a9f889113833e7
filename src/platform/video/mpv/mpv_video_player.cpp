#include "platform/video/mpv/mpv_video_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/log.h"
#include "engine/main_queue.h"

namespace {
// Debian's bundle of the system's certificate authorities (package ca-certificates).
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
}  // namespace

struct MpvVideoPlayer::Impl {
  static constexpr uint64_t kLoadReply = 1;  // reply_userdata of the loadfile commands
  MpvVideoPlayer* owner = nullptr;
  MpvOptions options;
  mpv_handle* mpv = nullptr;
  mpv_render_context* render = nullptr;
  std::weak_ptr<Impl> self;

  std::string source;
  VideoState state = VideoState::NotReady;
  bool opened = false;  // a loadfile was issued for the current source and not stopped
  bool loaded = false;  // FILE_LOADED seen for it
  bool wantPlay = false;
  bool looping = false;
  bool soundless = false;  // the sound device failed once: audio goes nowhere from then on
  int loadsPending = 0;    // loadfile commands whose START_FILE has not arrived
  int userSeeksPending = 0;
  // Where the last seek asked for goes while mpv gets there: a second skip counts from it, and the
  // bar shows it at once, paused or not.
  bool seeking = false;
  double seekTarget = 0;
  int seeksIssued = 0, seeksStarted = 0;  // since the load; mpv may merge seeks queued together
  bool loopSeek = false;
  std::int64_t framesSinceLoad = 0;
  // The decoded size is known soon after loading, the display size (which differs only for
  // non-square pixels) about a quarter of a second later: frames are drawn at the first until the
  // second arrives.
  std::int64_t decodedWidth = 0, decodedHeight = 0;
  std::int64_t displayWidth = 0, displayHeight = 0;
  bool framePending = false;  // mpv has a frame we could not take yet, for want of a size
  VideoFrame frame;
  int renderWidth = 0;
  int renderHeight = 0;
  mutable double lastPosition = 0;
  mutable double lastDuration = 0;
  mutable double lastPercent = 0;
  std::string firstLogError;  // mpv's first error line since the current load: the cause
  std::string endError;       // a failed load, reported once the event queue is drained

  static void Wakeup(void* ctx) { static_cast<Impl*>(ctx)->Notify(); }

  // mpv threads: no mpv call here, only a wake-up of the main loop. Not coalesced: a dropped wake-up
  // (the queue is cleared on shutdown) must not leave the player deaf; extra pumps find nothing to do.
  void Notify() {
    MainQueue::Post([w = self] {
      if (auto s = w.lock()) s->Pump();
    });
  }

  // mpv is set up when the player first opens something: one that never plays costs no threads and
  // no memory, and a screen with players loads without waiting for them.
  bool setUp = false;
  bool Ready() {
    if (!setUp) {
      setUp = true;
      if (!Setup()) Shutdown();
    }
    return mpv != nullptr;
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
    // mpv trusts any certificate unless told otherwise.
    opt("tls-verify", "yes");
    std::error_code ec;
    std::string authorities = options.caFile.empty() ? kSystemBundle : options.caFile;
    if (std::filesystem::exists(authorities, ec)) opt("tls-ca-file", authorities);
    if (!options.audioOutput.empty()) opt("ao", options.audioOutput);
    if (options.speed != 1.0) opt("speed", std::to_string(options.speed));
    opt("loop-file", looping ? "inf" : "no");
    // The decoder's default is a thread per core, each with its own frame buffers (about 55 MB at
    // 15 cores); a few keep up with 720p.
    opt("vd-lavc-threads", std::to_string(DecoderThreads()));
    if (mpv_initialize(mpv) < 0) return false;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render, mpv, params) < 0) {
      render = nullptr;
      return false;
    }
    // Error lines say why a file failed (a refused certificate, a missing codec); the last one goes
    // into the error message.
    mpv_request_log_messages(mpv, "error");
    mpv_observe_property(mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, 0, "percent-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, 0, "width", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "height", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, 0, "dheight", MPV_FORMAT_INT64);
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

  // Later files play silent at once instead of trying the missing device again.
  void NoSound() {
    if (soundless || !mpv) return;
    soundless = true;
    SetAsync(mpv, "ao", "null");
    Log::Warning("Video: no sound device, videos play without sound");
  }

  // mpv's synchronous calls wait for its core, which may be busy for a while (opening a sound
  // device takes 200 ms on a machine without one): the main loop only ever queues requests.
  static void SetAsync(mpv_handle* handle, const char* name, const char* value) {
    mpv_set_property_async(handle, 0, name, MPV_FORMAT_STRING, &value);
  }
  void SetFlag(const char* name, bool on) {
    if (mpv) SetAsync(mpv, name, on ? "yes" : "no");
  }

  void Open(bool play) {
    if (source.empty() || !Ready()) return;
    SetFlag("pause", !play);
    // Our "file://" addresses carry the raw path, while mpv would percent-decode a file URL (a cached
    // "a%2Fb.mp4" would become "a/b.mp4"), so local files go to mpv as plain paths.
    std::string target = source;
    if (target.rfind("file://", 0) == 0) target.erase(0, 7);
    const char* cmd[] = {"loadfile", target.c_str(), "replace", nullptr};
    if (mpv_command_async(mpv, kLoadReply, cmd) < 0) return;
    opened = true;
    loaded = false;
    framePending = false;
    // mpv wakes us only when its event queue turns non-empty; a wake-up lost earlier would leave
    // events queued for ever, so every load also schedules a drain.
    Notify();
    ++loadsPending;
    firstLogError.clear();
    endError.clear();
    framesSinceLoad = 0;
    userSeeksPending = 0;
    seeking = false;
    seeksIssued = seeksStarted = 0;
    loopSeek = false;
    lastPosition = lastDuration = lastPercent = 0;
    state = VideoState::NotReady;
  }

  // Values observed from mpv's property changes. Reading properties synchronously could wait on
  // mpv's core while its video output waits for us to render, which costs up to 200 ms a frame.
  double Observed(double value) const { return loaded ? value : 0; }

  static int DecoderThreads() { return int(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u)); }

  void UpdateRenderSize() {
    bool display = displayWidth > 0 && displayHeight > 0;
    std::int64_t w = display ? displayWidth : decodedWidth, h = display ? displayHeight : decodedHeight;
    if (w <= 0 || h <= 0) return;
    double scale = std::min({1.0, double(options.maxWidth) / double(w), double(options.maxHeight) / double(h)});
    renderWidth = std::max(1, int(std::lround(double(w) * scale)));
    renderHeight = std::max(1, int(std::lround(double(h) * scale)));
  }

  void OnProperty(const mpv_event_property& prop) {
    std::string name = prop.name;
    bool has = prop.format != MPV_FORMAT_NONE && prop.data;
    if (prop.format == MPV_FORMAT_DOUBLE && has) {
      double v = *static_cast<double*>(prop.data);
      if (!std::isfinite(v)) return;
      if (name == "time-pos") {
        lastPosition = v;
        // Within a few frames of the target: the seek arrived (a seek past the last picture lands
        // on it).
        if (seeking && std::fabs(v - seekTarget) < 0.25) seeking = false;
      }
      if (name == "duration") lastDuration = v;
      if (name == "percent-pos") lastPercent = v;
    } else if (prop.format == MPV_FORMAT_INT64 && has) {
      std::int64_t v = *static_cast<std::int64_t*>(prop.data);
      if (name == "width") decodedWidth = v;
      if (name == "height") decodedHeight = v;
      if (name == "dwidth") displayWidth = v;
      if (name == "dheight") displayHeight = v;
      UpdateRenderSize();
    }
  }

  // Takes the frame mpv has ready. Always called when one is ready, so mpv's video output never
  // waits for us; redraws of a picture already shown leave our picture and the frame count alone.
  void TakeFrame() {
    mpv_render_frame_info info{};
    mpv_render_param infoParam{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    mpv_render_context_get_info(render, infoParam);
    bool redraw = (info.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT)) != 0;
    int block = 0;
    // A picture that comes before any size waits for it; the size arrives as an event, and the
    // pump after it takes the picture.
    framePending = !redraw && opened && renderWidth <= 0;
    if (framePending) return;
    if (redraw || !opened) {
      int skip = 1;
      mpv_render_param params[] = {
          {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
          {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
          {MPV_RENDER_PARAM_INVALID, nullptr},
      };
      mpv_render_context_render(render, params);
      return;
    }
    frame.width = renderWidth;
    frame.height = renderHeight;
    frame.pixels.resize(size_t(renderWidth) * size_t(renderHeight) * 4);
    int size[2] = {renderWidth, renderHeight};
    size_t stride = size_t(renderWidth) * 4;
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
    std::int64_t index = framesSinceLoad++;
    if (owner->onFrameReady) owner->onFrameReady(index);
  }

  bool FrameReady() { return render && (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME); }

  // Main loop: takes a ready frame first (mpv may be waiting for it), then drains mpv's events.
  // Callbacks may destroy the player, so every step checks that mpv is still there.
  void Pump() {
    auto keep = self.lock();
    while (mpv) {
      mpv_event* ev = mpv_wait_event(mpv, 0);
      if (ev->event_id == MPV_EVENT_NONE) break;
      switch (ev->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE:
          OnProperty(*static_cast<mpv_event_property*>(ev->data));
          break;
        case MPV_EVENT_LOG_MESSAGE: {
          auto* line = static_cast<mpv_event_log_message*>(ev->data);
          std::string text = line->text ? line->text : "";
          while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
          if (!text.empty() && firstLogError.empty())
            firstLogError = std::string(line->prefix ? line->prefix : "") + ": " + text;
          break;
        }
        case MPV_EVENT_COMMAND_REPLY:
          // A load mpv refused outright (the file is never started) is that load's error.
          if (ev->reply_userdata == kLoadReply && ev->error < 0 && opened && loadsPending > 0) {
            --loadsPending;
            if (loadsPending == 0) {
              opened = loaded = false;
              state = VideoState::Error;
              endError = std::string("Video error: ") + mpv_error_string(ev->error);
            }
          }
          break;
        case MPV_EVENT_START_FILE:
          if (loadsPending > 0) --loadsPending;
          break;
        case MPV_EVENT_FILE_LOADED:
          if (loadsPending > 0 || !opened) break;
          loaded = true;
          state = wantPlay ? VideoState::Playing : VideoState::Ready;
          if (owner->onPrepared) owner->onPrepared();
          break;
        case MPV_EVENT_SEEK:
          ++seeksStarted;
          if (userSeeksPending > 0)
            --userSeeksPending;
          else if (looping && loaded)
            loopSeek = true;
          break;
        case MPV_EVENT_PLAYBACK_RESTART:
          userSeeksPending = 0;
          // Playing again after every seek we asked for: the last one arrived. A restart after an
          // earlier one comes with its position, which must not pass for the last one's.
          if (seeking && seeksStarted >= seeksIssued) {
            seeking = false;
            lastPosition = seekTarget;
            if (lastDuration > 0) lastPercent = seekTarget / lastDuration * 100;
          }
          if (loopSeek) {
            loopSeek = false;
            if (owner->onEndReached) owner->onEndReached();
          }
          break;
        case MPV_EVENT_END_FILE: {
          auto* end = static_cast<mpv_event_end_file*>(ev->data);
          // Ends of files we already replaced or stopped are old news.
          if (loadsPending > 0 || !opened) break;
          // Without a sound device mpv plays the picture on and reports the end as that failure.
          const bool silentEnd =
              end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED && loaded;
          if (silentEnd) NoSound();
          if (end->reason == MPV_END_FILE_REASON_EOF || silentEnd) {
            opened = loaded = false;
            state = VideoState::End;
            lastPosition = lastDuration;
            lastPercent = 100;
            if (owner->onEndReached) owner->onEndReached();
          } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            opened = loaded = false;
            state = VideoState::Error;
            endError = std::string("Video error: ") + mpv_error_string(end->error);
          }
          break;
        }
        default:
          break;
      }
    }
    // mpv hands out its log lines after its other events, so the cause of a failure is known only
    // once the queue is empty.
    if (!endError.empty() && mpv && owner) {
      std::string message = std::move(endError);
      endError.clear();
      if (!firstLogError.empty()) message += " (" + Log::Escape(firstLogError) + ")";  // may quote a server
      if (owner->onError) owner->onError(message);
    }
    if (mpv && (FrameReady() || framePending)) TakeFrame();
  }
};

MpvVideoPlayer::MpvVideoPlayer(MpvOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->owner = this;
  impl_->options = std::move(options);
  impl_->self = impl_;
}

MpvVideoPlayer::~MpvVideoPlayer() {
  impl_->Shutdown();
  impl_->owner = nullptr;
}

bool MpvVideoPlayer::Ok() const { return impl_->Ready(); }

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
  if (m.source.empty()) return;
  if (!m.Ready()) {
    m.state = VideoState::Error;
    if (onError) onError("Video error: the player is not available");
    return;
  }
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
    mpv_command_async(m.mpv, 0, cmd);
  }
  m.opened = m.loaded = false;
  m.state = VideoState::Stopped;
}

void MpvVideoPlayer::SetLooping(bool loop) {
  impl_->looping = loop;
  if (impl_->mpv) Impl::SetAsync(impl_->mpv, "loop-file", loop ? "inf" : "no");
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
  if (mpv_command_async(m.mpv, 0, cmd) < 0) return;
  ++m.userSeeksPending;
  ++m.seeksIssued;
  m.seeking = true;
  m.seekTarget = seconds;
}

void MpvVideoPlayer::SeekPercent(double percent) {
  auto& m = *impl_;
  if (!m.loaded || !m.mpv) return;
  percent = std::clamp(percent, 0.0, 100.0);
  std::string value = std::to_string(percent);
  const char* cmd[] = {"seek", value.c_str(), "absolute-percent+exact", nullptr};
  if (mpv_command_async(m.mpv, 0, cmd) < 0) return;
  ++m.userSeeksPending;
  ++m.seeksIssued;
  const double duration = DurationSeconds();
  m.seeking = duration > 0;
  m.seekTarget = duration * percent / 100;
}

double MpvVideoPlayer::PositionSeconds() const {
  if (impl_->seeking && impl_->loaded) return impl_->seekTarget;
  return impl_->Observed(impl_->lastPosition);
}

double MpvVideoPlayer::DurationSeconds() const {
  return impl_->state == VideoState::End ? impl_->lastDuration : impl_->Observed(impl_->lastDuration);
}

double MpvVideoPlayer::PlayedFraction() const {
  if (impl_->state == VideoState::End) return 1.0;
  double d = DurationSeconds();
  if (d <= 0) return 0;
  return std::clamp(PositionSeconds() / d, 0.0, 1.0);
}

double MpvVideoPlayer::PercentPosition() const {
  if (impl_->state == VideoState::End) return 100.0;
  const double duration = DurationSeconds();
  if (impl_->seeking && impl_->loaded && duration > 0) return impl_->seekTarget / duration * 100;
  return impl_->Observed(impl_->lastPercent);
}

VideoState MpvVideoPlayer::State() const { return impl_->state; }

const VideoFrame& MpvVideoPlayer::Frame() const { return impl_->frame; }

IVideoPlayers* QbCreateVideoPlayers(const MpvOptions* options) { return new MpvVideoPlayers(*options); }
