// The floor of the video start benchmark (video_bench.cpp), in a fresh process: a bare libmpv
// render of FILE with the app's player settings, from loadfile to the first frame rendered at the
// decoded size.
//   qb_bench_video_start_floor FILE OUT
// Writes the milliseconds to OUT; exit status 0 when a frame came.
#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Shared by the event and the render callbacks, which libmpv may call from its own threads. They
// must not call back into libmpv, so they just set the flag and leave the work to the loop in
// Floor.
struct Wake {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
  static void Callback(void* self) {
    auto* w = static_cast<Wake*>(self);
    std::lock_guard lock(w->mutex);
    w->woken = true;
    w->cv.notify_one();
  }
  void Wait() {
    std::unique_lock lock(mutex);
    // The flag is tested before sleeping, so a callback that came earlier is not lost. Several
    // callbacks may merge into one wake, so the caller has to drain everything; the 5 ms limit
    // makes it look again regardless.
    cv.wait_for(lock, std::chrono::milliseconds(5), [this] { return woken; });
    woken = false;
  }
};

int Floor(const std::string& file, const std::string& out) {
  mpv_handle* mpv = mpv_create();
  // Set before mpv_initialize, since options such as config take effect there. The decoder gets
  // half the cores, kept within 2 to 4: 6 cores give 3, 16 give 4, and an unknown count (0) gives
  // 2.
  for (auto [k, v] : std::vector<std::pair<const char*, std::string>>{
           {"config", "no"},
           {"terminal", "no"},
           {"idle", "yes"},
           {"vo", "libmpv"},
           {"ao", "null"},
           {"hwdec", "no"},
           {"ytdl", "no"},
           {"load-scripts", "no"},
           {"osc", "no"},
           {"input-default-bindings", "no"},
           {"audio-display", "no"},
           {"vd-lavc-threads", std::to_string(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u))}})
    mpv_set_option_string(mpv, k, v.c_str());
  if (mpv_initialize(mpv) < 0) return 1;
  mpv_render_context* render = nullptr;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  // vo=libmpv draws through this context, so it has to exist before loadfile starts the video.
  if (mpv_render_context_create(&render, mpv, params) < 0) return 1;
  // Observed, not read: a synchronous read may wait for the core while the video output waits for us.
  mpv_observe_property(mpv, 0, "width", MPV_FORMAT_INT64);
  mpv_observe_property(mpv, 0, "height", MPV_FORMAT_INT64);
  Wake wake;
  mpv_set_wakeup_callback(mpv, &Wake::Callback, &wake);
  mpv_render_context_set_update_callback(render, &Wake::Callback, &wake);
  // Creating the player and its render context is left out of the measured time.
  const auto start = Clock::now();
  const char* cmd[] = {"loadfile", file.c_str(), nullptr};
  mpv_command(mpv, cmd);
  int64_t w = 0, h = 0;
  std::vector<uint8_t> pixels;
  bool rendered = false;
  while (!rendered && Ms(start) < 20000) {
    wake.Wait();
    for (mpv_event* e = mpv_wait_event(mpv, 0); e->event_id != MPV_EVENT_NONE; e = mpv_wait_event(mpv, 0)) {
      if (e->event_id != MPV_EVENT_PROPERTY_CHANGE) continue;
      auto* prop = static_cast<mpv_event_property*>(e->data);
      // A property without a value yet arrives with another format and no number to read, as width
      // and height do before the file is open.
      if (prop->format != MPV_FORMAT_INT64) continue;
      if (std::string(prop->name) == "width") w = *static_cast<int64_t*>(prop->data);
      if (std::string(prop->name) == "height") h = *static_cast<int64_t*>(prop->data);
    }
    // A frame can be announced before both sizes have arrived; it is left for a later pass.
    if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME) || w <= 0 || h <= 0) continue;
    int size[2] = {int(w), int(h)};
    // Four bytes per pixel for rgb0: 640x360 gives a stride of 2560 and a buffer of 921,600 bytes.
    size_t stride = size_t(w) * 4;
    pixels.resize(stride * size_t(h));
    // With 0 the render does not wait for the frame's display time, which would otherwise count as
    // start-up.
    int block = 0;
    mpv_render_param rp[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                             {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
                             {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                             {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                             {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                             {MPV_RENDER_PARAM_INVALID, nullptr}};
    rendered = mpv_render_context_render(render, rp) >= 0;
  }
  const double ms = Ms(start);
  // libmpv requires the render context to be freed before its player is destroyed.
  mpv_render_context_free(render);
  mpv_terminate_destroy(mpv);
  if (!rendered) return 1;
  std::ofstream(out) << ms;
  return 0;
}
}  // namespace

int main(int argc, char** argv) { return argc == 3 ? Floor(argv[1], argv[2]) : 2; }
