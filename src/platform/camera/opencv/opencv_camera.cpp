/*
 * Turns a device index, device path, image, folder or video into looping RGBA camera frames. A
 * string is first parsed into a source description, which is opened as one of three frame readers
 * behind a common interface. While a capture plays, its own thread opens the reader, converts each
 * BGR frame and swaps it into state shared under a mutex, from which the capture's getters copy.
 * Switching the source bumps a version number that the thread compares to notice the change. The
 * service hands out captures and keeps weak references, so a newly shown file reaches those still
 * alive.
 */
#include "platform/camera/opencv/opencv_camera.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <thread>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace {

// Judges by extension alone, without opening the file. The extension is lowercased first, so
// "A.JPG" counts as an image; the unsigned char parameter keeps tolower defined for bytes above
// 127.
bool IsImageFile(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".webp" || ext == ".pgm" ||
         ext == ".ppm" || ext == ".tif" || ext == ".tiff";
}

// Where frames come from; Read is called on the grab thread only.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Next frame as 8-bit BGR; false when the source failed for good.
  virtual bool Read(cv::Mat& bgr) = 0;
  // Pause between frames; 0 when Read itself waits for the device.
  virtual std::chrono::milliseconds Interval() const = 0;
};

// A live V4L2 device. It reports no pause of its own because a read blocks until the driver has a
// frame, which paces the grab loop.
class DeviceSource : public FrameSource {
 public:
  bool Open(const CameraSource& s, int width, int height, std::string* error) {
    // Looked for first: OpenCV warns on the console about every device it cannot open, and a
    // machine without a camera is asked again every few seconds.
    std::error_code ec;
    // An empty path means the index decides: index 0 is looked for as /dev/video0.
    std::string node = s.path.empty() ? "/dev/video" + std::to_string(s.deviceIndex) : s.path;
    if (!fs::exists(node, ec)) {
      if (error) *error = "no camera device " + node;
      return false;
    }
    bool ok = s.path.empty() ? cap_.open(s.deviceIndex, cv::CAP_V4L2) : cap_.open(s.path, cv::CAP_V4L2);
    if (!ok || !cap_.isOpened()) {
      if (error) *error = "cannot open camera device " + s.Name();
      return false;
    }
    // The size is only a request and the driver may pick another, so the grab loop takes the real
    // size from each frame. Zero or less leaves the device's default.
    if (width > 0) cap_.set(cv::CAP_PROP_FRAME_WIDTH, width);
    if (height > 0) cap_.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    return true;
  }
  bool Read(cv::Mat& bgr) override { return cap_.read(bgr) && !bgr.empty(); }
  std::chrono::milliseconds Interval() const override { return std::chrono::milliseconds(0); }

 private:
  cv::VideoCapture cap_;
};

// A still image (or a folder of them, one per second) that stays on screen like a live camera.
class StillSource : public FrameSource {
 public:
  bool Open(const CameraSource& s, std::string* error) {
    std::vector<fs::path> files;
    if (s.kind == CameraSource::Kind::Folder) {
      std::error_code ec;
      for (auto& e : fs::directory_iterator(s.path, ec))
        if (e.is_regular_file() && IsImageFile(e.path())) files.push_back(e.path());
      // Directory iteration has no defined order, so sorting fixes the sequence. It compares text:
      // "10.png" comes before "2.png".
      std::sort(files.begin(), files.end());
      // At one read per 33 ms, 30 reads hold an image for about a second.
      perImage_ = 30;
    } else {
      files.push_back(s.path);
    }
    for (auto& f : files) {
      // An undecodable file gives an empty Mat and is skipped, so a folder fails only when none of
      // its images can be read.
      cv::Mat m = cv::imread(f.string(), cv::IMREAD_COLOR);
      if (!m.empty()) images_.push_back(std::move(m));
    }
    if (images_.empty()) {
      if (error) *error = "no readable image in " + s.path;
      return false;
    }
    return true;
  }
  bool Read(cv::Mat& bgr) override {
    // Integer division holds an image and the modulo loops: with 3 images in a folder, reads 0 to
    // 29 give image 0, read 30 gives image 1 and read 90 is back at image 0. The assignment shares
    // the stored pixels rather than copying them, so callers must not write into the result.
    bgr = images_[(shown_++ / perImage_) % images_.size()];
    return true;
  }
  std::chrono::milliseconds Interval() const override { return std::chrono::milliseconds(33); }

 private:
  std::vector<cv::Mat> images_;
  size_t shown_ = 0;
  size_t perImage_ = 1;
};

class VideoSource : public FrameSource {
 public:
  bool Open(const CameraSource& s, std::string* error) {
    path_ = s.path;
    if (!cap_.open(path_, cv::CAP_ANY) || !cap_.isOpened()) {
      if (error) *error = "cannot open video " + path_;
      return false;
    }
    // A container can open and still hold nothing decodable, so one frame is read as proof, then
    // the position is set back to the start.
    cv::Mat probe;
    if (!cap_.read(probe) || probe.empty()) {
      if (error) *error = "no frame in video " + path_;
      return false;
    }
    cap_.set(cv::CAP_PROP_POS_FRAMES, 0);
    double fps = cap_.get(cv::CAP_PROP_FPS);
    // Written as a negated range so that NaN, as well as zero or absurd rates, falls back to 30. A
    // 25 fps file then gives a 40 ms interval.
    if (!(fps > 1 && fps < 240)) fps = 30;
    interval_ = std::chrono::milliseconds(int(1000 / fps));
    return true;
  }
  bool Read(cv::Mat& bgr) override {
    if (cap_.read(bgr) && !bgr.empty()) return true;
    // End of the file: start over, the camera loops.
    cap_.release();
    if (!cap_.open(path_, cv::CAP_ANY)) return false;
    return cap_.read(bgr) && !bgr.empty();
  }
  std::chrono::milliseconds Interval() const override { return interval_; }

 private:
  std::string path_;
  cv::VideoCapture cap_;
  std::chrono::milliseconds interval_{33};
};

// Builds and opens the reader for the source's kind, or returns null with the reason in the error
// string. Only devices use the width and height; files keep their own size.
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

std::string CameraSource::Name() const {
  if (kind == Kind::Device) return path.empty() ? "Camera " + std::to_string(deviceIndex) : path;
  return fs::path(path).filename().string();
}

// Digits give an index ("2" is device 2, an empty string device 0) and a /dev/ prefix gives a
// device path. Neither is checked for existence, since a camera may appear later. Other strings
// must name something on disk. The output is written only on success.
bool ParseCameraSource(const std::string& deviceOrPath, CameraSource* out, std::string* error) {
  CameraSource s;
  if (deviceOrPath.empty() || std::all_of(deviceOrPath.begin(), deviceOrPath.end(), [](unsigned char c) { return std::isdigit(c); })) {
    s.kind = CameraSource::Kind::Device;
    s.deviceIndex = deviceOrPath.empty() ? 0 : std::stoi(deviceOrPath);
  } else if (deviceOrPath.rfind("/dev/", 0) == 0) {
    s.kind = CameraSource::Kind::Device;
    s.path = deviceOrPath;
  } else {
    std::error_code ec;
    auto st = fs::status(deviceOrPath, ec);
    if (ec || !fs::exists(st)) {
      if (error) *error = "no such camera file: " + deviceOrPath;
      return false;
    }
    s.path = deviceOrPath;
    // Tested before the extension, so a directory named "x.png" is still a folder. A file without
    // an image extension is taken for a video; whether it decodes is found out on opening.
    if (fs::is_directory(st))
      s.kind = CameraSource::Kind::Folder;
    else if (IsImageFile(deviceOrPath))
      s.kind = CameraSource::Kind::Image;
    else
      s.kind = CameraSource::Kind::Video;
  }
  *out = s;
  return true;
}

// The state a capture shares with its grab thread; the thread keeps it alive while it runs.
struct CaptureShared {
  // Guards the plain fields below; the two atomics can be touched without it.
  std::mutex mutex;
  bool noDevice = false;  // the source cannot be opened now
  std::condition_variable wake;
  Pixels frame;  // latest frame, RGBA
  // Zero means there is no frame to copy.
  int width = 0, height = 0;
  std::atomic<uint64_t> serial{0};
  // Shared by every capture of the service, so a missing camera is reported once, not per screen.
  std::shared_ptr<std::atomic<bool>> warned;
  CameraSource source;
  // Raised with each change of source, so the grab thread can tell that what it opened is
  // outdated.
  uint64_t sourceVersion = 0;
  bool stop = false;
};

// Play, Stop and the playing flag are not covered by the mutex, so they belong on one controlling
// thread; only the shared state crosses to the grab thread.
class OpenCvCapture : public ICameraCapture {
 public:
  OpenCvCapture(CameraSource source, int w, int h, bool mirrored, std::shared_ptr<std::atomic<bool>> warned)
      : requestedW_(w), requestedH_(h), mirrored_(mirrored) {
    current_ = std::make_shared<CaptureShared>();
    current_->source = std::move(source);
    current_->warned = std::move(warned);
  }
  ~OpenCvCapture() override {
    // Moves a running thread into the retired list, so the loop below joins it too. Destroying a
    // joinable std::thread would end the program.
    Stop();
    for (auto& t : retired_) t.join();
  }

  void Play() override {
    if (playing_) return;
    // Must come before the stop flag is cleared: an old thread that had not yet seen the flag
    // would otherwise carry on beside the new one, both writing to the same state.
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
    return current_->width;
  }
  int CurrentHeight() const override {
    std::lock_guard lock(current_->mutex);
    return current_->height;
  }
  std::string DeviceName() const override {
    std::lock_guard lock(current_->mutex);
    return current_->source.Name();
  }
  int RotationAngle() const override { return 0; }
  bool VerticallyMirrored() const override { return mirrored_; }
  bool CopyFrame(Pixels& out) const override {
    std::lock_guard lock(current_->mutex);
    // The last frame outlives Stop, so a stopped capture can still return it. Only a source that
    // cannot be opened resets the width.
    if (current_->width == 0) return false;
    out.resize(current_->frame.size());
    std::memcpy(out.data(), current_->frame.data(), out.size() * sizeof(uint32_t));
    return true;
  }
  uint64_t FrameSerial() const override { return current_->serial.load(); }
  bool NoDevice() const override {
    std::lock_guard lock(current_->mutex);
    return playing_ && current_->noDevice;
  }

  // The version is raised under the same lock as the source, so the thread never pairs a new
  // version with an old source. The notification cuts short its pause or retry wait.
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
    std::unique_ptr<FrameSource> source;
    // Differs from the initial version 0, so the first pass always picks up the source.
    uint64_t openedVersion = ~uint64_t(0);
    CameraSource wanted;
    cv::Mat bgr, rgba;
    Pixels back;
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
          // The exchange lets only the first capture to fail write the line; the local flag keeps
          // this thread quiet on its later retries.
          if (!reported && !s->warned->exchange(true)) Log::Warning("Camera: " + error);
          reported = true;
          // No usable camera: no frames (never ready) until it comes back, or stopped or switched.
          std::unique_lock lock(s->mutex);
          // Makes CopyFrame return false, so the last picture does not linger once the camera is
          // gone.
          s->width = s->height = 0;
          s->noDevice = true;
          s->wake.wait_for(lock, std::chrono::seconds(2), [&] { return s->stop || s->sourceVersion != openedVersion; });
          continue;
        }
      }
      // A failed read drops the reader and the next pass reopens it. The previous frame stays
      // available unless that reopening fails.
      if (!source->Read(bgr)) {
        source.reset();
        continue;
      }
      if (bgr.channels() == 1)
        cv::cvtColor(bgr, rgba, cv::COLOR_GRAY2RGBA);
      else
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
      back.resize(size_t(rgba.cols) * rgba.rows);
      // Wraps the buffer's memory without owning it. Size and type already match, so copyTo fills
      // it in place instead of allocating.
      cv::Mat dst(rgba.rows, rgba.cols, CV_8UC4, back.data());
      rgba.copyTo(dst);
      auto pause = source->Interval();
      {
        std::unique_lock lock(s->mutex);
        // The source may have been switched during the unlocked read and conversion; a frame from
        // the old one is then dropped.
        if (s->sourceVersion == openedVersion) {
          if (s->noDevice) s->warned->store(false);  // back: a later loss is news again
          s->noDevice = false;
          // Swapping keeps the locked time short and hands the old buffer back for reuse on the
          // next frame.
          s->frame.swap(back);
          s->width = rgba.cols;
          s->height = rgba.rows;
          s->serial.fetch_add(1);
        }
        // The wait releases the mutex, so readers can copy the frame during the pause.
        if (pause.count() > 0)
          s->wake.wait_for(lock, pause, [&] { return s->stop || s->sourceVersion != openedVersion; });
      }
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

OpenCvCameraService::OpenCvCameraService(CameraSource source, bool mirrored)
    : source_(std::move(source)), mirrored_(mirrored) {
  // Its warnings go to the console, not our log; what matters reaches the log as our own line.
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
}

OpenCvCameraService::~OpenCvCameraService() = default;

std::shared_ptr<ICameraCapture> OpenCvCameraService::OpenDefault(int requestedWidth, int requestedHeight) {
  std::lock_guard lock(mutex_);
  auto capture = std::make_shared<OpenCvCapture>(source_, requestedWidth, requestedHeight, mirrored_, warned_);
  // Weak references leave the captures' lifetime to their users; expired ones are cleared here so
  // the list does not grow.
  std::erase_if(captures_, [](auto& w) { return w.expired(); });
  captures_.push_back(capture);
  return capture;
}

bool OpenCvCameraService::ShowFile(const std::string& path, std::string* error) {
  CameraSource source;
  if (!ParseCameraSource(path, &source, error)) return false;
  if (source.kind == CameraSource::Kind::Device) {
    if (error) *error = "not a camera file: " + path;
    return false;
  }
  // Open it once here so that a bad file is refused now, not on the grab thread.
  if (!OpenSource(source, 0, 0, error)) return false;
  // Taken only after the trial open, so slow file access does not hold up other callers. Storing
  // the source also makes captures opened later start with this file.
  std::lock_guard lock(mutex_);
  source_ = source;
  std::erase_if(captures_, [](auto& w) { return w.expired(); });
  for (auto& w : captures_)
    if (auto c = w.lock()) c->SwitchSource(source);
  return true;
}

CameraSource OpenCvCameraService::Source() const {
  std::lock_guard lock(mutex_);
  return source_;
}

std::unique_ptr<ICameraService> MakeCameraService(const std::string& deviceOrPath, std::string* error) {
  CameraSource source;
  if (!ParseCameraSource(deviceOrPath, &source, error)) return nullptr;
  // Files must open now, but a missing webcam is accepted because the grab thread retries it every
  // two seconds.
  if (source.kind != CameraSource::Kind::Device && !OpenSource(source, 0, 0, error)) return nullptr;
  return std::make_unique<OpenCvCameraService>(source);
}
