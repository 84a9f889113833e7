#pragma once
// Synthetic camera frames of the printed board pictures: a picture laid on a wooden table and seen
// from a chosen distance, turn and tilt, with blur, dim light and sensor noise.
#include <array>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/camera/camera_capture.h"

struct BoardView {
  float width = 360;  // the picture's width in the frame, pixels
  float turn = 0;     // in-plane rotation, degrees
  float tilt = 0;     // degrees the table leans away: the far edge looks shorter and closer
  cv::Point2f centre{320, 240};
  float blur = 0;   // Gaussian sigma, pixels
  float light = 1;  // scene brightness factor
  // How much shorter the far edge looks per unit of sin(tilt): a near board's far edge is much
  // shorter, a far board's hardly (the board is shallow against its distance).
  float perspective = 0.6f;
};

inline std::string BoardPicture(const std::string& name) {
  return std::string(QB_ASSETS_DIR) + "/boards/" + name + ".png";
}

// A table top of wood grain under uneven light, the same for a given seed.
inline cv::Mat TableFrame(int seed, int w = 640, int h = 480) {
  cv::Mat table(h, w, CV_8UC3);
  cv::RNG rng{uint64_t(seed)};
  const double phase = rng.uniform(0.0, 6.28), freq = rng.uniform(0.02, 0.05);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double grain = 0.85 + 0.15 * std::sin(freq * (y + 12 * std::sin(x * 0.013 + phase)));
      double light = 0.75 + 0.25 * (1.0 - double(x + y) / (w + h));
      table.at<cv::Vec3b>(y, x) =
          cv::Vec3b(uchar(55 * grain * light), uchar(92 * grain * light), uchar(140 * grain * light));
    }
  return table;
}

// A table with other things on it and no board: cards, coins, pens, a printed page of text. Busy
// frames like this cost the matcher the most (every feature is looked up) and must find nothing.
inline cv::Mat ClutterFrame(int seed, int w = 640, int h = 480) {
  cv::Mat frame = TableFrame(seed, w, h);
  cv::RNG rng{uint64_t(seed) * 31 + 7};
  auto colour = [&] { return cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)); };
  for (int i = 0; i < 6; ++i) {
    cv::RotatedRect card(cv::Point2f(float(rng.uniform(0, w)), float(rng.uniform(0, h))),
                         cv::Size2f(float(rng.uniform(60, 200)), float(rng.uniform(40, 140))),
                         float(rng.uniform(0, 180)));
    cv::Point2f p[4];
    card.points(p);
    std::vector<cv::Point> q(p, p + 4);
    cv::fillConvexPoly(frame, q, colour(), cv::LINE_AA);
  }
  for (int i = 0; i < 8; ++i)
    cv::circle(frame, {rng.uniform(0, w), rng.uniform(0, h)}, rng.uniform(8, 40), colour(), cv::FILLED, cv::LINE_AA);
  for (int i = 0; i < 5; ++i)
    cv::line(frame, {rng.uniform(0, w), rng.uniform(0, h)}, {rng.uniform(0, w), rng.uniform(0, h)}, colour(), 5,
             cv::LINE_AA);
  cv::Rect page(rng.uniform(0, w / 2), rng.uniform(0, h / 2), 260, 200);
  cv::rectangle(frame, page, cv::Scalar(235, 235, 235), cv::FILLED);
  const char* words[] = {"mesa", "carta", "turno", "dado", "ficha", "reloj", "punto", "ronda"};
  for (int line = 0; line < 8; ++line) {
    std::string text;
    for (int k = 0; k < 3; ++k) text += std::string(words[rng.uniform(0, 8)]) + " ";
    cv::putText(frame, text, {page.x + 10, page.y + 24 + line * 23}, cv::FONT_HERSHEY_SIMPLEX, 0.6,
                cv::Scalar(30, 30, 30), 1, cv::LINE_AA);
  }
  return frame;
}

// The corners of the picture in the frame for a view (top-left, top-right, bottom-right, bottom-left).
inline std::vector<cv::Point2f> BoardCorners(cv::Size picture, const BoardView& v) {
  const float aspect = float(picture.height) / float(picture.width);
  const float t = v.tilt * float(CV_PI) / 180;
  const float halfW = v.width / 2, halfH = v.width * aspect / 2 * std::cos(t), far = 1 - v.perspective * std::sin(t);
  std::vector<cv::Point2f> c{{-halfW * far, -halfH}, {halfW * far, -halfH}, {halfW, halfH}, {-halfW, halfH}};
  const float a = v.turn * float(CV_PI) / 180;
  for (auto& p : c)
    p = {v.centre.x + p.x * std::cos(a) - p.y * std::sin(a), v.centre.y + p.x * std::sin(a) + p.y * std::cos(a)};
  return c;
}

// The frame as BGR: the picture (BGR) seen on the table, or the table alone when it is empty.
inline cv::Mat ViewFrame(const cv::Mat& picture, const BoardView& v, int seed = 1) {
  cv::Mat frame = TableFrame(seed);
  if (!picture.empty()) {
    std::vector<cv::Point2f> from{
        {0, 0}, {float(picture.cols), 0}, {float(picture.cols), float(picture.rows)}, {0, float(picture.rows)}};
    cv::Mat h = cv::getPerspectiveTransform(from, BoardCorners(picture.size(), v)), warped, mask;
    cv::warpPerspective(picture, warped, h, frame.size(), cv::INTER_AREA);
    cv::warpPerspective(cv::Mat(picture.size(), CV_8UC1, cv::Scalar(255)), mask, h, frame.size(), cv::INTER_LINEAR);
    warped.copyTo(frame, mask > 128);
  }
  if (v.blur > 0) cv::GaussianBlur(frame, frame, cv::Size(0, 0), v.blur);
  frame.convertTo(frame, -1, v.light, 0);
  cv::Mat noise(frame.size(), CV_16SC3);
  cv::RNG rng{uint64_t(seed) * 7919};
  rng.fill(noise, cv::RNG::NORMAL, 0, 3);
  cv::add(frame, noise, frame, cv::noArray(), CV_8U);
  return frame;
}

inline cv::Mat Grey(const cv::Mat& bgr) {
  cv::Mat g;
  cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
  return g;
}

// As a camera delivers it: 32-bit pixels, bytes r, g, b, a.
inline Pixels ToPixels(const cv::Mat& bgr) {
  Pixels p(size_t(bgr.cols) * bgr.rows);
  cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, p.data());
  cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
  return p;
}

// A board across the table: `width` pixels wide, anywhere in the frame, at any turn, tilted up to
// 40 degrees, in soft focus and light from dim to bright; the same for a given seed. Its far edge
// is shorter by its depth against its distance, for a camera about 60 degrees across.
inline BoardView FarView(float width, int seed) {
  std::mt19937 mix(uint32_t(seed) * 2654435761u + 17);  // cv::RNG's draws follow near seeds closely
  cv::RNG rng{uint64_t(mix()) << 32 | mix()};
  BoardView v;
  v.width = width;
  v.turn = float(rng.uniform(-180.0, 180.0));
  v.tilt = float(rng.uniform(0.0, 40.0));
  v.blur = float(rng.uniform(0.3, 1.0));
  v.light = float(rng.uniform(0.55, 1.1));
  const float reach = width * 0.8f;  // the board stays whole in the frame
  v.centre = {float(rng.uniform(reach, 640 - reach)), float(rng.uniform(reach, 480 - reach))};
  v.perspective = width * 0.75f / 554;
  return v;
}

// The four corners of `found` are within `tolerance` (a share of the board's width) of `want`.
inline bool SameCorners(const std::vector<cv::Point2f>& want, const std::array<cv::Point2f, 4>& found, float width,
                        float tolerance = 0.1f) {
  for (size_t k = 0; k < 4; ++k)
    if (cv::norm(want[k] - found[k]) > tolerance * width) return false;
  return true;
}

// Posters drawn like the boards and yet none of them, each filling the frame, and smaller and
// turned on the table.
inline std::vector<cv::Mat> PosterFrames() {
  std::vector<cv::Mat> frames;
  int seed = 100;
  for (const char* name : {"night", "letters", "garden", "islands"}) {
    cv::Mat poster = cv::imread(std::string(QB_SOURCE_DIR) + "/tests/platform/ar/images/poster_" + name + ".png");
    if (poster.empty()) continue;  // counted by the caller, which expects all four
    for (BoardView v : {BoardView{600, 0, 0, {320, 240}, 0.5f, 1}, BoardView{360, 20, 25, {300, 250}, 0.8f, 0.8f},
                        BoardView{200, -70, 10, {380, 220}, 0.5f, 1}, BoardView{140, 160, 30, {250, 300}, 0.7f, 0.9f}})
      frames.push_back(ViewFrame(poster, v, seed++));
  }
  return frames;
}
