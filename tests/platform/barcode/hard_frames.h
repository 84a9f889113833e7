#pragma once
// Camera frames of a printed box card in bad conditions, each made from a seed, so that a decoder
// change can be measured and locked in on frames nobody picked by hand. A frame is a 640 x 480 table
// top with one card (a QR code with a four-module quiet zone and its code printed below, as the card
// sheet prints them) seen through a camera model: pose (scale, turn, tilt, a bent card), light
// (level, gradient, haze, a specular patch), what is in the way (a finger), optics (Gaussian or disc
// defocus, motion blur), the sensor (noise, rolling shutter) and the stream (JPEG or video
// compression). Each kind pushes one of these to where phones and webcams struggle; `Mixed`
// combines milder amounts of several. No frame is inverted. The first nine kinds' amounts were set
// so that the decoder as it was before its bad-light passes read about 85 % of them; the camera
// kinds after them so that bare zxing-cpp reads about two thirds to nine tenths.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/barcode/zxing/zxing_barcodes.h"

enum class HardKind {
  Clean,
  Rotated,
  Scaled,
  Tilted,
  Noisy,
  Blurred,
  Dim,
  LowContrast,
  Mixed,
  Defocus,
  Motion,
  Glare,
  Jpeg,
  Video,
  RollingShutter,
  Finger,
  Bent,
  BoxColours,
};

inline constexpr std::array kHardKinds = {
    HardKind::Clean,   HardKind::Rotated, HardKind::Scaled,      HardKind::Tilted, HardKind::Noisy,
    HardKind::Blurred, HardKind::Dim,     HardKind::LowContrast, HardKind::Mixed,  HardKind::Defocus,
    HardKind::Motion,  HardKind::Glare,   HardKind::Jpeg,        HardKind::Video,  HardKind::RollingShutter,
    HardKind::Finger,  HardKind::Bent,    HardKind::BoxColours};

inline const char* HardKindName(HardKind k) {
  static constexpr const char* names[] = {
      "clean",   "rotated", "scaled", "tilted", "noisy", "blurred",         "dim",    "low-contrast", "mixed",
      "defocus", "motion",  "glare",  "jpeg",   "video", "rolling-shutter", "finger", "bent",         "box-colours"};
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
  // What a phone or webcam adds; each off at 0.
  double disc = 0;                  // defocus as the lens does it: a disc of this radius
  double motionAngle = -1;          // degrees; below 0: drawn from the frame's seed
  double spot = 0;                  // a specular patch: light added at its centre (1: the paper's white)
  double spotRadius = 0;            // its radius, modules
  cv::Point2f spotAt{0.5f, 0.5f};   // its centre, as a fraction of the code's width and height
  double bend = 0;                  // the card's sag at its middle, as a fraction of its width
  bool bendAcross = false;          // bent about its horizontal axis, else its vertical one
  int finger = -1;                  // the code's corner (0 top-left, clockwise) a finger covers
  double fingerReach = 0;           // how far the fingertip reaches past that corner into the code, modules
  double fingerWidth = 7;           // modules
  double shutterSkew = 0;           // rolling shutter: horizontal shift of the last row against the first, px
  double shutterWobble = 0;         // and a hand's tremor on top, px
  int jpegQuality = 0;              // 1-100: the frame went through JPEG at this quality
  double videoScale = 0;            // the stream's resolution against the frame's, with a video codec's blocks
  cv::Vec3f boxColour{-1, -1, -1};  // the printed box card's border and band, r g b 0..1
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

  cv::Point2f spotCentre;
  double moduleInFrame = look.module;  // frame pixels per module, before the tilt
  if (look.module > 0) {
    // The card: code, quiet zone, then two lines of print below it, like the card sheet's. A box
    // card also has its box's colour around the white and a band with the box's name on top.
    cv::Mat modules = Modules(text, look.cardsEcc);
    const int n = modules.cols;
    const bool boxed = look.boxColour[0] >= 0;
    const int border = boxed ? 2 * kPx : 0, band = boxed ? 5 * kPx : 0, white = boxed ? kPx : 0;
    const int ox = border + white, oy = band + white;  // the code's place on the card
    cv::Mat card(oy + n * kPx + 6 * kPx + white + border, ox + n * kPx + white + border, CV_32FC1,
                 cv::Scalar(look.paper));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (!modules.at<uint8_t>(y, x)) card(cv::Rect(ox + x * kPx, oy + y * kPx, kPx, kPx)).setTo(look.ink);
    for (int line = 0; line < 2; ++line) {
      int y = oy + n * kPx + kPx / 2 + line * 3 * kPx, h = line == 0 ? 2 * kPx : kPx;
      for (int x = ox + 5 * kPx; x < ox + (n - 5) * kPx; x += kPx + int(rng() % unsigned(kPx)))
        card(cv::Rect(x, y, std::max(2, kPx / 2 + int(rng() % unsigned(kPx))), h)).setTo(look.ink + 0.2);
    }
    if (boxed) {
      // Printed colour: the ink's colour on the paper's white.
      cv::Mat colour;
      cv::merge(std::vector<cv::Mat>{card, card, card}, colour);
      const cv::Vec3f c = look.boxColour * float(look.paper);
      cv::Mat inside(card.size(), CV_8UC1, cv::Scalar(0));
      cv::rectangle(inside, cv::Rect(border, band, card.cols - 2 * border, card.rows - band - border), 255, cv::FILLED);
      colour.setTo(cv::Scalar(c[0], c[1], c[2]), inside == 0);
      for (int x = ox + 6 * kPx; x < card.cols - ox - 6 * kPx; x += 2 * kPx + int(rng() % unsigned(kPx)))
        colour(cv::Rect(x, kPx + kPx / 2, kPx + int(rng() % unsigned(kPx)), 3 * kPx))
            .setTo(cv::Scalar::all(look.paper));
      card = colour;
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
    // Card pixel to frame (super) pixel; a bent card bulges away from the camera at its middle.
    auto project = [&](double u, double v) {
      double px = (u - 0.5) * cardW, py = (v - 0.5) * cardH;
      const double across = look.bendAcross ? 2 * v - 1 : 2 * u - 1;
      const double sag = look.bend * cardW * (1 - across * across);
      cv::Vec3d p(px * std::cos(a) - py * std::sin(a), px * std::sin(a) + py * std::cos(a), sag);
      cv::Vec3d q = R * p;
      double z = depth + q[2];
      return cv::Point2f(float(cx + f * q[0] / z), float(cy + f * q[1] / z));
    };
    std::vector<cv::Point2f> src, dst;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
      src.emplace_back(float(u * card.cols), float(v * card.rows));
      dst.push_back(project(u, v));
    }
    cv::Mat homography = cv::getPerspectiveTransform(src, dst);
    std::vector<cv::Point2f> code;
    for (auto [u, v] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
      const double cu = (ox + u * n * kPx) / double(card.cols), cv_ = (oy + v * n * kPx) / double(card.rows);
      code.push_back(look.bend > 0 ? project(cu, cv_) : cv::Point2f(float(cu * card.cols), float(cv_ * card.rows)));
    }
    if (look.bend == 0) cv::perspectiveTransform(code, code, homography);
    for (size_t i = 0; i < 4; ++i) out.code[i] = code[i] / float(kSuper);
    moduleInFrame = cv::norm(out.code[1] - out.code[0]) / n;

    // Card onto the table.
    cv::Mat warped, mask;
    const cv::Mat ones(card.size(), CV_32FC1, cv::Scalar(1));
    if (look.bend == 0) {
      cv::warpPerspective(card, warped, homography, cv::Size(W, H), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
      cv::warpPerspective(ones, mask, homography, cv::Size(W, H), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    } else {
      // No closed form back from the frame to a bent card: start from the flat card's homography
      // and correct by the difference the bend makes, which converges for a gentle bend.
      const cv::Matx33d back(cv::Mat(homography.inv()));
      auto flat = [&](cv::Point2d p) {
        cv::Vec3d q = back * cv::Vec3d(p.x, p.y, 1);
        return cv::Point2d(q[0] / q[2], q[1] / q[2]);
      };
      cv::Mat mapX(H, W, CV_32FC1, cv::Scalar(-1)), mapY(H, W, CV_32FC1, cv::Scalar(-1));
      // Only around the card: the bend moves it by a fraction of its size at most.
      cv::Rect around = cv::boundingRect(dst);
      around.x -= around.width / 4, around.y -= around.height / 4;
      around.width += around.width / 2, around.height += around.height / 2;
      around &= cv::Rect(0, 0, W, H);
      for (int y = around.y; y < around.br().y; ++y)
        for (int x = around.x; x < around.br().x; ++x) {
          const cv::Point2d target = flat(cv::Point2d(x, y));
          cv::Point2d guess = target;
          for (int i = 0; i < 6; ++i) {
            cv::Point2f at = project(guess.x / card.cols, guess.y / card.rows);
            guess += target - flat(at);
          }
          mapX.at<float>(y, x) = float(guess.x);
          mapY.at<float>(y, x) = float(guess.y);
        }
      cv::remap(card, warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
      cv::remap(ones, mask, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    }
    cv::Mat cardSmall, maskSmall;
    cv::resize(warped, cardSmall, frame.size(), 0, 0, cv::INTER_AREA);
    cv::resize(mask, maskSmall, frame.size(), 0, 0, cv::INTER_AREA);
    cv::Mat card3, mask3;
    if (cardSmall.channels() == 1)
      cv::merge(std::vector<cv::Mat>{cardSmall, cardSmall, cardSmall}, card3);
    else
      card3 = cardSmall;
    cv::merge(std::vector<cv::Mat>{maskSmall, maskSmall, maskSmall}, mask3);
    frame += (card3 - frame).mul(mask3);

    // A finger holding the card: its tip a little inside the code past one corner, pointing out.
    if (look.finger >= 0) {
      const cv::Point2f centre = (out.code[0] + out.code[1] + out.code[2] + out.code[3]) * 0.25f;
      const cv::Point2f quiet = out.code[size_t(look.finger)];
      const cv::Point2f corner = centre + (quiet - centre) * float(double(n - 8) / n);
      cv::Point2f d = quiet - centre;
      d /= float(cv::norm(d));
      const double turn = Uniform(rng, -25, 25) * CV_PI / 180;
      d = cv::Point2f(float(d.x * std::cos(turn) - d.y * std::sin(turn)),
                      float(d.x * std::sin(turn) + d.y * std::cos(turn)));
      const float across = float(look.fingerWidth * moduleInFrame);
      const cv::Point2f tip =
          corner - (quiet - centre) / float(cv::norm(quiet - centre)) * float(look.fingerReach * moduleInFrame);
      // A rounded tip and the finger running out of the frame; its sides in shadow.
      const cv::Point2f start = tip + d * (across / 2),
                        end = start + d * (across + 2.0f * float(std::max(width, height)));
      const cv::Vec3f skin(float(Uniform(rng, 0.65, 0.85)), float(Uniform(rng, 0.45, 0.6)),
                           float(Uniform(rng, 0.35, 0.5)));
      for (auto [scale, shade] : {std::pair{1.0f, 0.7f}, {0.8f, 0.85f}, {0.55f, 1.0f}}) {
        const int thickness = std::max(1, int(std::lround(across * scale)));
        const cv::Point2f from = start + d * (across / 2 * (1 - scale));
        cv::line(frame, from, end, cv::Scalar(skin * shade), thickness, cv::LINE_AA);
      }
    }
    spotCentre =
        out.code[0] + (out.code[1] - out.code[0]) * look.spotAt.x + (out.code[3] - out.code[0]) * look.spotAt.y;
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
  if (look.spot > 0 && look.module > 0) {
    // A reflection of a lamp: white light falling off from its centre, saturating where it is strong.
    cv::Mat spot(height, width, CV_32FC1);
    const double sigma = look.spotRadius * moduleInFrame / 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double dx = x - spotCentre.x, dy = y - spotCentre.y;
        spot.at<float>(y, x) = float(look.spot * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)));
      }
    cv::Mat spot3;
    cv::merge(std::vector<cv::Mat>{spot, spot, spot}, spot3);
    frame += spot3;
  }

  if (look.defocus > 0) cv::GaussianBlur(frame, frame, cv::Size(0, 0), look.defocus);
  if (look.disc > 0) {
    // The lens's circle of confusion, its edge anti-aliased.
    const int r = int(std::ceil(look.disc)), k = 2 * r + 1;
    cv::Mat kernel(k, k, CV_32FC1);
    for (int y = 0; y < k; ++y)
      for (int x = 0; x < k; ++x)
        kernel.at<float>(y, x) = float(std::clamp(look.disc + 0.5 - std::hypot(x - r, y - r), 0.0, 1.0));
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
  }
  if (look.motion >= 1) {
    const int k = int(std::ceil(look.motion)) | 1;
    cv::Mat kernel = cv::Mat::zeros(k, k, CV_32FC1);
    const double md = look.motionAngle < 0 ? Uniform(rng, 0, CV_PI) : look.motionAngle * CV_PI / 180;
    for (int i = 0; i < 4 * k; ++i) {
      double r = (i / (4.0 * k) - 0.5) * look.motion;
      int kx = std::clamp(int(std::lround(k / 2 + r * std::cos(md))), 0, k - 1);
      int ky = std::clamp(int(std::lround(k / 2 + r * std::sin(md))), 0, k - 1);
      kernel.at<float>(ky, kx) += 1;
    }
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
  }
  if (look.shutterSkew != 0 || look.shutterWobble != 0) {
    // Rows are read one after another while the card moves: each later row sees it further along.
    const double phase = Uniform(rng, 0, 2 * CV_PI), period = Uniform(rng, 60, 160);
    cv::Mat mapX(height, width, CV_32FC1), mapY(height, width, CV_32FC1);
    for (int y = 0; y < height; ++y) {
      const double shift =
          look.shutterSkew * (double(y) / height - 0.5) + look.shutterWobble * std::sin(2 * CV_PI * y / period + phase);
      for (int x = 0; x < width; ++x) {
        mapX.at<float>(y, x) = float(x - shift);
        mapY.at<float>(y, x) = float(y);
      }
    }
    cv::remap(frame, frame, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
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
  auto jpeg = [](cv::Mat& image, int quality) {
    std::vector<uchar> file;
    cv::imencode(".jpg", image, file, {cv::IMWRITE_JPEG_QUALITY, quality});
    image = cv::imdecode(file, cv::IMREAD_COLOR);
  };
  if (look.videoScale > 0) {
    // A low-bitrate stream: smaller than the frame, coarsely quantised blocks, the decoder's
    // deblocking filter, scaled back up.
    cv::Mat small;
    cv::resize(bytes, small, cv::Size(), look.videoScale, look.videoScale, cv::INTER_AREA);
    jpeg(small, std::max(1, look.jpegQuality));
    cv::GaussianBlur(small, small, cv::Size(3, 3), 0.6);
    cv::resize(small, bytes, bytes.size(), 0, 0, cv::INTER_LINEAR);
  } else if (look.jpegQuality > 0) {
    jpeg(bytes, look.jpegQuality);
  }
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
    case HardKind::Defocus:
      l.module = Uniform(rng, 6, 10);
      l.disc = l.module * Uniform(rng, 0.45, 0.95);
      break;
    case HardKind::Motion:
      l.module = Uniform(rng, 6, 10);
      l.motion = l.module * Uniform(rng, 1.0, 2.2);
      l.motionAngle = Uniform(rng, 0, 360);
      break;
    case HardKind::Glare:
      l.spot = Uniform(rng, 0.6, 1.4);
      l.spotRadius = Uniform(rng, 2, 5);
      l.spotAt = cv::Point2f(float(Uniform(rng, 0.25, 0.75)), float(Uniform(rng, 0.25, 0.75)));
      break;
    case HardKind::Jpeg:
      l.module = Uniform(rng, 3, 6);
      l.jpegQuality = 2 + int(rng() % 9);
      break;
    case HardKind::Video:
      l.module = Uniform(rng, 4, 8);
      l.videoScale = Uniform(rng, 0.4, 0.65);
      l.jpegQuality = 5 + int(rng() % 16);
      break;
    case HardKind::RollingShutter:
      l.shutterSkew = Uniform(rng, 40, 140) * (rng() % 2 ? 1 : -1);
      l.shutterWobble = Uniform(rng, 0, 2.5);
      l.motion = Uniform(rng, 2, 6);
      l.motionAngle = 0;
      break;
    case HardKind::Finger:
      l.finger = int(rng() % 4);
      l.fingerReach = Uniform(rng, 0.5, 2.5);
      l.fingerWidth = Uniform(rng, 9, 13);
      break;
    case HardKind::Bent:
      l.bend = Uniform(rng, 0.05, 0.14);
      l.bendAcross = rng() % 2;
      l.tilt = Uniform(rng, 5, 30);
      break;
    case HardKind::BoxColours: {
      // The five boxes' colours, as the card sheet prints them.
      static const cv::Vec3f colours[] = {{0.12f, 0.37f, 0.66f},
                                          {0.14f, 0.54f, 0.35f},
                                          {0.49f, 0.25f, 0.64f},
                                          {0.75f, 0.22f, 0.17f},
                                          {0.17f, 0.24f, 0.40f}};
      l.boxColour = colours[rng() % 5];
      l.module = Uniform(rng, 4, 10);
      break;
    }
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
