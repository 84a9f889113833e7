#pragma once
// Benchmark frames: the committed box code photo-like images, and table frames without a code.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/camera/camera_capture.h"

struct BenchFrame {
  Pixels pixels;
  int width = 0, height = 0;
};

inline BenchFrame ToFrame(const cv::Mat& bgr) {
  BenchFrame f{Pixels(size_t(bgr.cols) * bgr.rows), bgr.cols, bgr.rows};
  cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, f.pixels.data());
  cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
  return f;
}

// With the code of box QV24451MR3 (or the dim grey card), at 640x480 or squeezed into 512x512.
inline BenchFrame CodeFrame(int w, int h, bool dim = false) {
  std::string name = dim ? "box_QV53189MR3_dim.png" : "box_QV24451MR3.png";
  cv::Mat m = cv::imread(std::string(QB_SOURCE_DIR) + "/tests/scanning/images/" + name, cv::IMREAD_COLOR);
  if (m.cols != w || m.rows != h) cv::resize(m, m, cv::Size(w, h), 0, 0, cv::INTER_AREA);
  return ToFrame(m);
}

// A table top under uneven light with sensor noise, and no code.
inline BenchFrame EmptyFrame(int w, int h) {
  cv::Mat m(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0.8 + 0.2 * (1.0 - double(x) / w);
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(60 * s), uchar(95 * s), uchar(140 * s));
    }
  cv::Mat noise(h, w, CV_8UC3);
  cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
  m += noise;
  return ToFrame(m);
}
