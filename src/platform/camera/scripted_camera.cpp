/*
 * Plays a list of in-memory frames against a settable clock. Play stamps the start time,
 * FrameIndex turns the time since then into an index or -1, and the size queries and LatestFrame
 * all go through that index. The other Show variants end in ShowSequence, which replaces the whole
 * list.
 */
#include "platform/camera/scripted_camera.h"

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

void ScriptedCamera::Show(int width, int height, Pixels pixels) {
  // A pixel count that does not match the size, the default empty one included, is replaced by
  // black.
  if (pixels.size() != size_t(width) * size_t(height)) pixels.assign(size_t(width) * size_t(height), PackRgba(0, 0, 0));
  Show(Frame{std::move(pixels), width, height});
}

void ScriptedCamera::Show(Frame frame) { ShowSequence({std::move(frame)}); }

void ScriptedCamera::ShowSequence(std::vector<Frame> frames) {
  frames_.clear();
  for (Frame& f : frames) frames_.push_back({std::make_shared<const Pixels>(std::move(f.pixels)), f.width, f.height});
  // LatestFrame needs this to tell a new sequence from the old one when both show the same index.
  ++changes_;
}

bool ScriptedCamera::ShowFile(const std::string& path) {
  cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
  if (bgr.empty()) return false;
  Frame f;
  f.width = bgr.cols;
  f.height = bgr.rows;
  f.pixels.resize(size_t(f.width) * f.height);
  // Wraps the vector's own memory; size and type already match what cvtColor produces, so it
  // writes there instead of reallocating.
  cv::Mat dst(bgr.rows, bgr.cols, CV_8UC4, f.pixels.data());
  cv::cvtColor(bgr, dst, cv::COLOR_BGR2RGBA);
  Show(std::move(f));
  return true;
}

void ScriptedCamera::Play() {
  // A repeated Play keeps the first start time, so settling does not begin again.
  if (playing_) return;
  playing_ = true;
  ++plays;
  playedAt_ = clock ? clock() : 0;
}

bool ScriptedCamera::Starting() const {
  if (!playing_ && plays == 0) return true;
  return settleSeconds > 0 && clock && clock() - playedAt_ < settleSeconds;
}

int ScriptedCamera::FrameIndex() const {
  if (noDevice || frames_.empty() || Starting()) return -1;
  if (framesPerSecond <= 0 || !clock || frames_.size() == 1) return 0;
  double t = clock() - playedAt_ - settleSeconds;
  // With 3 frames at 10 per second, 0.45 s after settling gives floor(4.5) = 4, and 4 % 3 shows
  // frame 1.
  return int(std::floor(std::max(0.0, t) * framesPerSecond)) % int(frames_.size());
}

int ScriptedCamera::CurrentWidth() const {
  int i = FrameIndex();
  return i < 0 ? (frames_.empty() || noDevice ? 0 : startupWidth) : frames_[i].width;
}

int ScriptedCamera::CurrentHeight() const {
  int i = FrameIndex();
  return i < 0 ? (frames_.empty() || noDevice ? 0 : startupWidth) : frames_[i].height;
}

CameraFrame ScriptedCamera::LatestFrame() const {
  int i = FrameIndex();
  if (i < 0) return {};
  const Shown& f = frames_[size_t(i)];
  if (repeats || i != lastIndex_ || changes_ != lastChanges_) {
    ++serial_;
    lastIndex_ = i;
    lastChanges_ = changes_;
  }
  return {f.pixels, f.width, f.height, serial_};
}

bool ScriptedCameraService::ShowFile(const std::string& path, std::string* error) {
  shownFiles.push_back(path);
  if (camera->ShowFile(path)) return true;
  if (error) *error = "cannot read image " + path;
  return false;
}
