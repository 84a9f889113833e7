#pragma once
// Camera frames of a printed box card in bad conditions, each made from a seed, so that a decoder
// change can be measured and locked in on frames nobody picked by hand. A frame is a 640 x 480 table
// top with one card (a QR code with a four-module quiet zone and its code printed below, as the card
// sheet prints them) seen through a camera model: pose (scale, turn, tilt), light (level, gradient,
// glare), optics (defocus, motion blur) and sensor noise. Each kind pushes one of these to where
// phones struggle; `Mixed` combines milder amounts of several. No frame is inverted. The amounts
// are set so that the decoder as it was before its bad-light passes read about 85 % of them, the
// share it read of real camera frames of these kinds.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/barcode/zxing/zxing_barcodes.h"

enum class HardKind { Clean, Rotated, Scaled, Tilted, Noisy, Blurred, Dim, LowContrast, Mixed };

inline constexpr std::array kHardKinds = {HardKind::Clean,  HardKind::Rotated,     HardKind::Scaled,
                                          HardKind::Tilted, HardKind::Noisy,       HardKind::Blurred,
                                          HardKind::Dim,    HardKind::LowContrast, HardKind::Mixed};

inline const char* HardKindName(HardKind k) {
  static constexpr const char* names[] = {"clean",   "rotated", "scaled",       "tilted", "noisy",
                                          "blurred", "dim",     "low-contrast", "mixed"};
  return names[int(k)];
}

struct HardFrame {
  HardKind kind = HardKind::Clean;
  std::string text;            // what the card's code holds
  std::vector<uint32_t> rgba;  // bytes r, g, b, a
  int width = 0, height = 0;
  std::array<cv::Point2f, 4> code;  // corners of the code with its quiet zone, in frame pixels
};

// How the camera sees the card. Reflectances and light are 0..1; lengths are frame pixels.
struct CardLook {
  double module = 7;    // module size, before the tilt; 0: no card, an empty table
  double angle = 0;     // in-plane turn, degrees
  double tilt = 0;      // out-of-plane turn, degrees, about an in-plane axis at `tiltAxis`
  double tiltAxis = 0;  // degrees
  double paper = 0.88, ink = 0.07;
  double light = 0.95;     // illumination at the frame's centre
  double gradient = 0.15;  // illumination change across the frame, as a fraction
  double glare = 0;        // light added over everything (a reflection, haze)
  double defocus = 0.6;    // Gaussian sigma
  double motion = 0;       // motion blur length
  double noise = 2;        // sensor noise sigma, grey levels
  bool cardsEcc = true;    // the card sheet's highest error correction, else the writer's default
};

namespace hard_frames_detail {

inline double Uniform(std::mt19937& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

inline std::string RandomCode(std::mt19937& rng) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s = "QV";
  for (int i = 0; i < 8; ++i) s += alphabet[rng() % 36];
  return s;
}

// Modules of `text` with the quiet zone, one byte per module (0 dark, 255 light).
inline cv::Mat Modules(const std::string& text, bool cardsEcc) {
  ZXingBarcodes barcodes;
  // Encode large with no margin and measure the module from the top-left finder pattern (7 modules).
  const int big = 1000;
  auto m = barcodes.EncodeQR(text, big, big, 0, cardsEcc ? 8 : -1);
  int off = 0;
  while (off < big && m[size_t(off) * big + off]) ++off;
  int run = 0;
  while (off + run < big && !m[size_t(off) * big + off + run]) ++run;
  const int scale = run / 7, count = (big - 2 * off) / scale;
  const int quiet = 4;
  cv::Mat out(count + 2 * quiet, count + 2 * quiet, CV_8UC1, cv::Scalar(255));
  for (int y = 0; y < count; ++y)
    for (int x = 0; x < count; ++x)
      out.at<uint8_t>(y + quiet, x + quiet) =
          m[size_t(off + y * scale + scale / 2) * big + off + x * scale + scale / 2];
  return out;
}

}  // namespace hard_frames_detail

// Renders `text` on a card seen as `look`, on a table top drawn from `rng`.
inline HardFrame RenderCard(const std::string& text, const CardLook& look, std::mt19937& rng, int width = 640,
                            int height = 480) {
  using namespace hard_frames_detail;
  constexpr int kSuper = 2;  // the card drawn at twice the size, then averaged down like a sensor's pixels
  constexpr int kPx = 8;     // card pixels per module
  const int W = width * kSuper, H = height * kSuper;
  HardFrame out;
  out.text = text;
  out.width = width;
  out.height = height;

  // Table: a colour with a blotchy texture and a few other pieces lying about. Only the card's
  // sharp edges need the finer drawing; the table is drawn at the frame's size.
  cv::Mat frame(height, width, CV_32FC3);
  cv::Vec3f base(float(Uniform(rng, 0.15, 0.45)), float(Uniform(rng, 0.2, 0.5)), float(Uniform(rng, 0.25, 0.6)));
  cv::Mat blotch(6, 8, CV_32FC1);
  // OpenCV's own generator, seeded from ours: its global one would make frames depend on call order.
  cv::RNG noise(rng());
  noise.fill(blotch, cv::RNG::NORMAL, 1.0, 0.12);
  cv::resize(blotch, blotch, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
  cv::merge(std::vector<cv::Mat>{blotch * base[0], blotch * base[1], blotch * base[2]}, frame);
  for (int i = 0; i < 3; ++i) {
    cv::Point2f c(float(Uniform(rng, 0, width)), float(Uniform(rng, 0, height)));
    cv::RotatedRect piece(c, cv::Size2f(float(Uniform(rng, 20, 100)), float(Uniform(rng, 20, 100))),
                          float(Uniform(rng, 0, 180)));
    cv::Point2f corners[4];
    piece.points(corners);
    std::vector<cv::Point> poly(corners, corners + 4);
    double v = Uniform(rng, 0.05, 0.9);
    cv::fillConvexPoly(frame, poly, cv::Scalar(v, v * Uniform(rng, 0.8, 1.2), v * Uniform(rng, 0.8, 1.2)), cv::LINE_AA);
  }

  if (look.module > 0) {
    // The card: code, quiet zone, then two lines of print below it, like the card sheet's.
    cv::Mat modules = Modules(text, look.cardsEcc);
    const int n = modules.cols;
    cv::Mat card(n * kPx + 6 * kPx, n * kPx, CV_32FC1, cv::Scalar(look.paper));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (!modules.at<uint8_t>(y, x)) card(cv::Rect(x * kPx, y * kPx, kPx, kPx)).setTo(look.ink);
    for (int line = 0; line < 2; ++line) {
      int y = n * kPx + kPx / 2 + line * 3 * kPx, h = line == 0 ? 2 * kPx : kPx;
      for (int x = 5 * kPx; x < (n - 5) * kPx; x += kPx + int(rng() % unsigned(kPx)))
        card(cv::Rect(x, y, std::max(2, kPx / 2 + int(rng() % unsigned(kPx))), h)).setTo(look.ink + 0.2);
    }

    // Pose: card centre in the frame, scale from the module size, in-plane turn, then a tilt seen by
    // a pinhole camera of about 60 degrees across.
    const double s = look.module * kSuper / kPx;  // frame (super) pixels per card pixel
    const double cardW = card.cols * s, cardH = card.rows * s;
    const double marginX = std::max(0.0, (W - cardW) / 2 - 4), marginY = std::max(0.0, (H - cardH) / 2 - 4);
    const double cx = W / 2.0 + Uniform(rng, -marginX, marginX) * 0.8;
    const double cy = H / 2.0 + Uniform(rng, -marginY, marginY) * 0.8;
    const double f = 560.0 * kSuper;
    const double a = look.angle * CV_PI / 180, t = look.tilt * CV_PI / 180, ax = look.tiltAxis * CV_PI / 180;
    // Rotation of the card plane about the axis (cos ax, sin ax, 0) by t (Rodrigues).
    const double kx = std::cos(ax), ky = std::sin(ax), c = std::cos(t), sn = std::sin(t);
    const cv::Matx33d R(c + kx * kx * (1 - c), kx * ky * (1 - c), ky * sn,   //
                        kx * ky * (1 - c), c + ky * ky * (1 - c), -kx * sn,  //
                        -ky * sn, kx * sn, c);
    const double depth = f;  // the card's centre at the focal distance keeps its size near cardW
    std::vector<cv::Point2f> src, dst;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
      src.emplace_back(float(u * card.cols), float(v * card.rows));
      // Card point in card-centred frame pixels, turned in plane, then tilted.
      double px = (u - 0.5) * cardW, py = (v - 0.5) * cardH;
      cv::Vec3d p(px * std::cos(a) - py * std::sin(a), px * std::sin(a) + py * std::cos(a), 0);
      cv::Vec3d q = R * p;
      double z = depth + q[2];
      dst.emplace_back(float(cx + f * q[0] / z), float(cy + f * q[1] / z));
    }
    cv::Mat homography = cv::getPerspectiveTransform(src, dst);
    std::vector<cv::Point2f> code = {
        {0, 0}, {float(n * kPx), 0}, {float(n * kPx), float(n * kPx)}, {0, float(n * kPx)}};
    cv::perspectiveTransform(code, code, homography);
    for (size_t i = 0; i < 4; ++i) out.code[i] = code[i] / float(kSuper);

    // Card onto the table.
    cv::Mat warped, mask;
    cv::warpPerspective(card, warped, homography, cv::Size(W, H), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    cv::warpPerspective(cv::Mat(card.size(), CV_32FC1, cv::Scalar(1)), mask, homography, cv::Size(W, H),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    cv::Mat cardSmall, maskSmall;
    cv::resize(warped, cardSmall, frame.size(), 0, 0, cv::INTER_AREA);
    cv::resize(mask, maskSmall, frame.size(), 0, 0, cv::INTER_AREA);
    cv::Mat card3, mask3;
    cv::merge(std::vector<cv::Mat>{cardSmall, cardSmall, cardSmall}, card3);
    cv::merge(std::vector<cv::Mat>{maskSmall, maskSmall, maskSmall}, mask3);
    frame += (card3 - frame).mul(mask3);
  }

  // Light: level, a gradient in a random direction, a warm or cool cast, glare.
  const double dir = Uniform(rng, 0, 2 * CV_PI);
  const cv::Vec3f cast(float(Uniform(rng, 0.92, 1.0)), float(Uniform(rng, 0.95, 1.0)), float(Uniform(rng, 0.85, 1.0)));
  cv::Mat xs(1, width, CV_32FC1), ys(height, 1, CV_32FC1);
  for (int x = 0; x < width; ++x) xs.at<float>(0, x) = float((x - width / 2.0) * std::cos(dir) / width);
  for (int y = 0; y < height; ++y) ys.at<float>(y, 0) = float((y - height / 2.0) * std::sin(dir) / width);
  cv::Mat lit = (cv::repeat(xs, height, 1) + cv::repeat(ys, 1, width)) * look.gradient + 1.0;
  lit *= look.light;
  std::vector<cv::Mat> channels;
  cv::split(frame, channels);
  for (int c = 0; c < 3; ++c) channels[size_t(c)] = channels[size_t(c)].mul(lit) * cast[c] + look.glare;
  cv::merge(channels, frame);

  if (look.defocus > 0) cv::GaussianBlur(frame, frame, cv::Size(0, 0), look.defocus);
  if (look.motion >= 1) {
    const int k = int(std::ceil(look.motion)) | 1;
    cv::Mat kernel = cv::Mat::zeros(k, k, CV_32FC1);
    const double md = Uniform(rng, 0, CV_PI);
    for (int i = 0; i < 4 * k; ++i) {
      double r = (i / (4.0 * k) - 0.5) * look.motion;
      int kx = std::clamp(int(std::lround(k / 2 + r * std::cos(md))), 0, k - 1);
      int ky = std::clamp(int(std::lround(k / 2 + r * std::sin(md))), 0, k - 1);
      kernel.at<float>(ky, kx) += 1;
    }
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
  }
  frame *= 255.0;
  if (look.noise > 0) {
    // Mostly shared between channels, as luma noise dominates on phone sensors.
    cv::Mat luma(height, width, CV_32FC1), chroma(height, width, CV_32FC3);
    noise.fill(luma, cv::RNG::NORMAL, 0, look.noise * 0.85);
    noise.fill(chroma, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(look.noise * 0.45));
    cv::Mat luma3;
    cv::merge(std::vector<cv::Mat>{luma, luma, luma}, luma3);
    frame += chroma + luma3;
  }

  out.rgba.resize(size_t(width) * height);
  cv::Mat bytes, rgba(height, width, CV_8UC4, out.rgba.data());
  frame.convertTo(bytes, CV_8UC3);  // saturates
  cv::cvtColor(bytes, rgba, cv::COLOR_RGB2RGBA);
  return out;
}

// The look of one frame of `kind`: a clean card, with the kind's trouble on top.
inline CardLook HardLook(HardKind kind, std::mt19937& rng) {
  using hard_frames_detail::Uniform;
  CardLook l;
  l.module = Uniform(rng, 5, 10);
  l.angle = Uniform(rng, -12, 12);
  l.tilt = Uniform(rng, 0, 8);
  l.tiltAxis = Uniform(rng, 0, 180);
  l.paper = Uniform(rng, 0.80, 0.92);
  l.ink = Uniform(rng, 0.04, 0.10);
  l.light = Uniform(rng, 0.85, 1.0);
  l.gradient = Uniform(rng, 0, 0.3);
  l.defocus = Uniform(rng, 0.5, 0.9);
  l.noise = Uniform(rng, 1.5, 3);
  l.cardsEcc = rng() % 3 != 0;
  auto dim = [&](double lo, double hi) {
    l.light = Uniform(rng, lo, hi);
    l.gradient = Uniform(rng, 0.2, 0.6);
    l.noise = Uniform(rng, 2, 5);  // a dim sensor is a noisy one
  };
  auto faded = [&](double lo, double hi) {
    // Paper and ink `lo` to `hi` apart (fractions of the full range): faded print, or glare
    // washing a card out.
    const double apart = Uniform(rng, lo, hi);
    if (rng() % 2) {
      l.ink = l.paper - apart / l.light;
    } else {
      l.light = apart / (l.paper - l.ink);
      l.glare = Uniform(rng, 0.3, 0.9 - l.paper * l.light);
    }
  };
  auto blur = [&](double lo, double hi) {
    if (rng() % 3) {
      l.defocus = Uniform(rng, lo, hi);
    } else {
      l.motion = Uniform(rng, lo * 4, hi * 4);
    }
  };
  switch (kind) {
    case HardKind::Clean:
      break;
    case HardKind::Rotated:
      l.angle = Uniform(rng, 0, 360);
      break;
    case HardKind::Scaled:
      l.module = rng() % 2 ? Uniform(rng, 2.3, 3.5) : Uniform(rng, 12, 15);
      break;
    case HardKind::Tilted:
      l.tilt = Uniform(rng, 45, 70);
      l.module = Uniform(rng, 6, 10);
      break;
    case HardKind::Noisy:
      l.noise = Uniform(rng, 12, 24);
      break;
    case HardKind::Blurred:
      l.module = Uniform(rng, 6, 10);
      blur(2.5, 4.5);
      break;
    case HardKind::Dim:
      dim(0.1, 0.25);
      break;
    case HardKind::LowContrast:
      faded(0.08, 0.22);
      break;
    case HardKind::Mixed: {
      // Two or three troubles out of six, each milder than its own kind's.
      std::array<int, 6> order = {0, 1, 2, 3, 4, 5};
      std::shuffle(order.begin(), order.end(), rng);
      const int count = 2 + int(rng() % 2);
      for (int i = 0; i < count; ++i) switch (order[size_t(i)]) {
          case 0:
            l.angle = Uniform(rng, 0, 360), l.tilt = Uniform(rng, 20, 40);
            break;
          case 1:
            l.module = Uniform(rng, 3.5, 5);
            break;
          case 2:
            blur(1.0, 2.0);
            break;
          case 3:
            l.noise = Uniform(rng, 6, 12);
            break;
          case 4:
            dim(0.25, 0.45);
            break;
          case 5:
            faded(0.2, 0.35);
            break;
        }
      break;
    }
  }
  return l;
}

// Frame `seed` of `kind`: the same frame for the same pair on every machine that has the same
// OpenCV and standard library.
inline HardFrame MakeHardFrame(HardKind kind, uint32_t seed) {
  std::mt19937 rng(seed * 9 + uint32_t(kind) + 1);
  std::string text = hard_frames_detail::RandomCode(rng);
  CardLook look = HardLook(kind, rng);
  HardFrame f = RenderCard(text, look, rng);
  f.kind = kind;
  return f;
}

// An empty table top, `seed` of a set, under light from dim to bright: what most decodes see.
inline HardFrame MakeEmptyFrame(uint32_t seed) {
  using hard_frames_detail::Uniform;
  std::mt19937 rng(seed * 9 + 1000003);
  CardLook look;
  look.module = 0;
  look.light = Uniform(rng, 0.15, 1.0);
  look.gradient = Uniform(rng, 0, 0.5);
  look.noise = Uniform(rng, 1.5, 10);
  return RenderCard("", look, rng);
}
