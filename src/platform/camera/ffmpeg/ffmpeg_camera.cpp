#include "platform/camera/ffmpeg/ffmpeg_camera.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/log.h"
#include "engine/main_queue.h"

namespace fs = std::filesystem;

namespace {

// Frame buffers for one grab thread: a buffer goes back to the pool when the last holder of its frame
// lets go, so a steady stream of frames allocates nothing.
class FramePool : public std::enable_shared_from_this<FramePool> {
 public:
  std::shared_ptr<Pixels> Take(size_t pixels) {
    std::unique_ptr<Pixels> buffer;
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        buffer = std::move(free_.back());
        free_.pop_back();
      }
    }
    if (!buffer) buffer = std::make_unique<Pixels>();
    buffer->resize(pixels);
    return std::shared_ptr<Pixels>(buffer.release(), [pool = weak_from_this()](Pixels* p) {
      if (auto alive = pool.lock()) {
        alive->Give(std::unique_ptr<Pixels>(p));
      } else {
        delete p;
      }
    });
  }

 private:
  static constexpr size_t kKept = 4;  // the newest frame, a preview's, a decoder's, and one being filled
  void Give(std::unique_ptr<Pixels> buffer) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kKept) free_.push_back(std::move(buffer));
  }
  std::mutex mutex_;
  std::vector<std::unique_ptr<Pixels>> free_;
};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// One opened input (a V4L2 device, a video file, a picture) and the decoder of its video: frames
// come out as RGBA. The grab thread's own; no threads of its own either.
class Input {
 public:
  ~Input() {
    sws_freeContext(scale_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool Open(const std::string& url, const AVInputFormat* kind, AVDictionary** options, std::string* error) {
    int r = avformat_open_input(&format_, url.c_str(), kind, options);
    if (r < 0) return Fail(error, "cannot open " + url + ": " + AvError(r));
    if ((r = avformat_find_stream_info(format_, nullptr)) < 0)
      return Fail(error, "cannot read " + url + ": " + AvError(r));
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder) return Fail(error, "no picture in " + url);
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0)
      return Fail(error, "cannot decode " + url);
    codec_->thread_count = 1;  // a frame at a time; a pool of decoder threads would only wake up
    if ((r = avcodec_open2(codec_, decoder, nullptr)) < 0)
      return Fail(error, "cannot decode " + url + ": " + AvError(r));
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    AVRational rate = format_->streams[stream_]->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) fps_ = av_q2d(rate);
    return frame_ && packet_;
  }

  // The next picture into `rgba` (resized to fit); false at the end or on a failure.
  bool Next(Pixels& rgba, int* width, int* height) {
    while (true) {
      int r = avcodec_receive_frame(codec_, frame_);
      if (r == 0) return Convert(rgba, width, height);
      if (r == AVERROR_EOF || (r != AVERROR(EAGAIN))) return false;
      r = av_read_frame(format_, packet_);
      if (r < 0) {
        avcodec_send_packet(codec_, nullptr);  // the end: what the decoder still holds comes out
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
    }
  }

  // Back to the first picture (a looping video).
  bool Rewind() {
    if (av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec_);
    return true;
  }

  double FramesPerSecond() const { return fps_; }

 private:
  static bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }

  bool Convert(Pixels& rgba, int* width, int* height) {
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0) return false;
    // The JPEG flavours of YUV are full-range YUV; said so, swscale converts them without a warning.
    auto format = static_cast<AVPixelFormat>(frame_->format);
    bool full = frame_->color_range == AVCOL_RANGE_JPEG;
    switch (format) {
      case AV_PIX_FMT_YUVJ420P:
        format = AV_PIX_FMT_YUV420P, full = true;
        break;
      case AV_PIX_FMT_YUVJ422P:
        format = AV_PIX_FMT_YUV422P, full = true;
        break;
      case AV_PIX_FMT_YUVJ444P:
        format = AV_PIX_FMT_YUV444P, full = true;
        break;
      case AV_PIX_FMT_YUVJ440P:
        format = AV_PIX_FMT_YUV440P, full = true;
        break;
      default:
        break;
    }
    scale_ = sws_getCachedContext(scale_, w, h, format, w, h, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scale_) return false;
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(scale_, coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    rgba.resize(size_t(w) * size_t(h));
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(rgba.data()), nullptr, nullptr, nullptr};
    int strides[4] = {w * 4, 0, 0, 0};
    sws_scale(scale_, frame_->data, frame_->linesize, 0, h, planes, strides);
    *width = w;
    *height = h;
    return true;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scale_ = nullptr;
  int stream_ = -1;
  double fps_ = 0;
};

// Where frames come from; Read is called on the grab thread only.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame (from `pool`, or one the source keeps); null when the source failed for good.
  virtual std::shared_ptr<const Pixels> Read(FramePool& pool, int* width, int* height) = 0;
  // Pause between frames; 0 when Read itself waits for the device.
  virtual std::chrono::milliseconds Interval() const = 0;
};

class DeviceSource : public FrameSource {
 public:
  bool Open(const CameraSource& s, int width, int height, std::string* error) {
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    const AVInputFormat* v4l2 = av_find_input_format("video4linux2");
    std::string path = s.path.empty() ? "/dev/video" + std::to_string(s.deviceIndex) : s.path;
    // Looked for first: a machine without a camera is asked again every few seconds, quietly.
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      if (error) *error = "no camera device " + path;
      return false;
    }
    AVDictionary* options = nullptr;
    if (width > 0 && height > 0)
      av_dict_set(&options, "video_size", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 0);
    std::string why;
    bool ok = v4l2 && input_.Open(path, v4l2, &options, &why);
    av_dict_free(&options);
    if (!ok && error) *error = "cannot open camera device " + s.Name() + (why.empty() ? "" : " (" + why + ")");
    return ok;
  }
  std::shared_ptr<const Pixels> Read(FramePool& pool, int* width, int* height) override {
    std::shared_ptr<Pixels> frame = pool.Take(0);
    if (!input_.Next(*frame, width, height)) return nullptr;
    return frame;
  }
  std::chrono::milliseconds Interval() const override { return std::chrono::milliseconds(0); }

 private:
  Input input_;
};

// A still image (or a folder of them, one a second) that stays on screen like a live camera. Its
// pictures are decoded once and handed out as they are.
class StillSource : public FrameSource {
 public:
  bool Open(const CameraSource& s, std::string* error) {
    std::vector<fs::path> files;
    if (s.kind == CameraSource::Kind::Folder) {
      std::error_code ec;
      for (auto& e : fs::directory_iterator(s.path, ec))
        if (e.is_regular_file() && IsCameraImageFile(e.path().string())) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      perImage_ = 30;
    } else {
      files.push_back(s.path);
    }
    for (auto& f : files) {
      Input input;
      Picture p;
      auto pixels = std::make_shared<Pixels>();
      if (input.Open(f.string(), nullptr, nullptr, nullptr) && input.Next(*pixels, &p.width, &p.height)) {
        p.pixels = std::move(pixels);
        images_.push_back(std::move(p));
      }
    }
    if (images_.empty()) {
      if (error) *error = "no readable image in " + s.path;
      return false;
    }
    return true;
  }
  std::shared_ptr<const Pixels> Read(FramePool&, int* width, int* height) override {
    const Picture& p = images_[(shown_++ / perImage_) % images_.size()];
    *width = p.width;
    *height = p.height;
    return p.pixels;
  }
  std::chrono::milliseconds Interval() const override { return std::chrono::milliseconds(33); }

 private:
  struct Picture {
    std::shared_ptr<const Pixels> pixels;
    int width = 0, height = 0;
  };
  std::vector<Picture> images_;
  size_t shown_ = 0;
  size_t perImage_ = 1;
};

class VideoSource : public FrameSource {
 public:
  bool Open(const CameraSource& s, std::string* error) {
    path_ = s.path;
    if (!input_.Open(path_, nullptr, nullptr, error)) return false;
    // A video without a single picture is no camera.
    Pixels probe;
    int w = 0, h = 0;
    if (!input_.Next(probe, &w, &h) || !input_.Rewind()) {
      if (error) *error = "no frame in video " + path_;
      return false;
    }
    double fps = input_.FramesPerSecond();
    if (!(fps > 1 && fps < 240)) fps = 30;
    interval_ = std::chrono::milliseconds(int(1000 / fps));
    return true;
  }
  std::shared_ptr<const Pixels> Read(FramePool& pool, int* width, int* height) override {
    std::shared_ptr<Pixels> frame = pool.Take(0);
    if (input_.Next(*frame, width, height)) return frame;
    // The end of the file: start over, the camera loops.
    if (!input_.Rewind() || !input_.Next(*frame, width, height)) return nullptr;
    return frame;
  }
  std::chrono::milliseconds Interval() const override { return interval_; }

 private:
  std::string path_;
  Input input_;
  std::chrono::milliseconds interval_{33};
};

std::unique_ptr<FrameSource> OpenSource(const CameraSource& s, int width, int height, std::string* error) {
  switch (s.kind) {
    case CameraSource::Kind::Device: {
      auto d = std::make_unique<DeviceSource>();
      if (!d->Open(s, width, height, error)) return nullptr;
      return d;
    }
    case CameraSource::Kind::Image:
    case CameraSource::Kind::Folder: {
      auto st = std::make_unique<StillSource>();
      if (!st->Open(s, error)) return nullptr;
      return st;
    }
    case CameraSource::Kind::Video: {
      auto v = std::make_unique<VideoSource>();
      if (!v->Open(s, error)) return nullptr;
      return v;
    }
  }
  return nullptr;
}

}  // namespace

// The state a capture shares with its grab thread; the thread keeps it alive while it runs.
struct CaptureShared {
  std::mutex mutex;
  std::condition_variable wake;
  bool noDevice = false;  // the source cannot be opened now
  // Shared by every capture of the service, so a missing camera is reported once, not per screen.
  std::shared_ptr<std::atomic<bool>> warned;
  CameraFrame latest;
  uint64_t serial = 0;  // of the last frame, across restarts of the grab thread
  CameraSource source;
  uint64_t sourceVersion = 0;
  bool stop = false;
};

class FfmpegCapture : public ICameraCapture {
 public:
  FfmpegCapture(CameraSource source, int w, int h, bool mirrored, std::shared_ptr<std::atomic<bool>> warned)
      : requestedW_(w), requestedH_(h), mirrored_(mirrored) {
    current_ = std::make_shared<CaptureShared>();
    current_->source = std::move(source);
    current_->warned = std::move(warned);
  }
  ~FfmpegCapture() override {
    Stop();
    for (auto& t : retired_) t.join();
  }

  void Play() override {
    if (playing_) return;
    JoinRetired();
    playing_ = true;
    auto shared = current_;
    {
      std::lock_guard lock(shared->mutex);
      shared->stop = false;
    }
    thread_ = std::thread([shared, w = requestedW_, h = requestedH_] { GrabLoop(shared, w, h); });
  }

  void Stop() override {
    if (!playing_) return;
    playing_ = false;
    {
      std::lock_guard lock(current_->mutex);
      current_->stop = true;
    }
    current_->wake.notify_all();
    // A device read may take a frame's time; the thread is joined later, not here.
    retired_.push_back(std::move(thread_));
  }

  bool IsPlaying() const override { return playing_; }
  int CurrentWidth() const override {
    std::lock_guard lock(current_->mutex);
    return current_->latest.width;
  }
  int CurrentHeight() const override {
    std::lock_guard lock(current_->mutex);
    return current_->latest.height;
  }
  std::string DeviceName() const override {
    std::lock_guard lock(current_->mutex);
    return current_->source.Name();
  }
  int RotationAngle() const override { return 0; }
  bool VerticallyMirrored() const override { return mirrored_; }
  CameraFrame LatestFrame() const override {
    std::lock_guard lock(current_->mutex);
    return current_->latest;
  }
  bool NoDevice() const override {
    std::lock_guard lock(current_->mutex);
    return playing_ && current_->noDevice;
  }

  void SwitchSource(const CameraSource& source) {
    {
      std::lock_guard lock(current_->mutex);
      current_->source = source;
      ++current_->sourceVersion;
    }
    current_->wake.notify_all();
  }

 private:
  static void GrabLoop(std::shared_ptr<CaptureShared> s, int reqW, int reqH) {
    auto pool = std::make_shared<FramePool>();
    std::unique_ptr<FrameSource> source;
    uint64_t openedVersion = ~uint64_t(0);
    CameraSource wanted;
    bool reported = false;
    while (true) {
      {
        std::lock_guard lock(s->mutex);
        if (s->stop) return;
        if (s->sourceVersion != openedVersion) {
          wanted = s->source;
          openedVersion = s->sourceVersion;
          source.reset();
          reported = false;
        }
      }
      if (!source) {
        std::string error;
        source = OpenSource(wanted, reqW, reqH, &error);
        if (!source) {
          if (!reported && !s->warned->exchange(true)) Log::Warning("Camera: " + error);
          reported = true;
          // No usable camera: no frames (never ready) until it comes back, or stopped or switched.
          std::unique_lock lock(s->mutex);
          s->latest = {};
          s->noDevice = true;
          s->wake.wait_for(lock, std::chrono::seconds(2), [&] { return s->stop || s->sourceVersion != openedVersion; });
          continue;
        }
      }
      int width = 0, height = 0;
      std::shared_ptr<const Pixels> pixels = source->Read(*pool, &width, &height);
      if (!pixels) {
        source.reset();
        continue;
      }
      auto pause = source->Interval();
      std::unique_lock lock(s->mutex);
      if (s->sourceVersion == openedVersion) {
        if (s->noDevice) s->warned->store(false);  // back: a later loss is news again
        s->noDevice = false;
        s->latest = {std::move(pixels), width, height, ++s->serial};
        MainQueue::Wake();  // a preview and a reader have something new to show and decode
      }
      if (pause.count() > 0)
        s->wake.wait_for(lock, pause, [&] { return s->stop || s->sourceVersion != openedVersion; });
    }
  }

  void JoinRetired() {
    for (auto& t : retired_) t.join();
    retired_.clear();
  }

  std::shared_ptr<CaptureShared> current_;
  std::thread thread_;
  std::vector<std::thread> retired_;
  int requestedW_, requestedH_;
  bool mirrored_;
  bool playing_ = false;
};

FfmpegCameraService::FfmpegCameraService(CameraSource source, bool mirrored)
    : source_(std::move(source)), mirrored_(mirrored) {}

FfmpegCameraService::~FfmpegCameraService() = default;

std::shared_ptr<ICameraCapture> FfmpegCameraService::OpenDefault(int requestedWidth, int requestedHeight) {
  std::lock_guard lock(mutex_);
  auto capture = std::make_shared<FfmpegCapture>(source_, requestedWidth, requestedHeight, mirrored_, warned_);
  std::erase_if(captures_, [](auto& w) { return w.expired(); });
  captures_.push_back(capture);
  return capture;
}

bool FfmpegCameraService::ShowFile(const std::string& path, std::string* error) {
  CameraSource source;
  if (!ParseCameraSource(path, &source, error)) return false;
  if (source.kind == CameraSource::Kind::Device) {
    if (error) *error = "not a camera file: " + path;
    return false;
  }
  // Open it once here so that a bad file is refused now, not on the grab thread.
  if (!OpenSource(source, 0, 0, error)) return false;
  std::lock_guard lock(mutex_);
  source_ = source;
  std::erase_if(captures_, [](auto& w) { return w.expired(); });
  for (auto& w : captures_)
    if (auto c = w.lock()) c->SwitchSource(source);
  return true;
}

CameraSource FfmpegCameraService::Source() const {
  std::lock_guard lock(mutex_);
  return source_;
}

ICameraService* QbCreateCameraService(const CameraSource* source, std::string* error) {
  if (source->kind != CameraSource::Kind::Device && !OpenSource(*source, 0, 0, error)) return nullptr;
  return new FfmpegCameraService(*source);
}

std::unique_ptr<ICameraService> MakeCameraService(const std::string& deviceOrPath, std::string* error) {
  CameraSource source;
  if (!ParseCameraSource(deviceOrPath, &source, error)) return nullptr;
  return std::unique_ptr<ICameraService>(QbCreateCameraService(&source, error));
}
