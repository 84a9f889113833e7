// Writes the camera test images of the scanner: each box code and a challenge id as a QR code on
// a 640 x 480 table-top frame, made with the app's own encoder. Run by hand:
//   qb_qr_test_images tests/scanning/images
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>

#include "platform/barcode/zxing/zxing_barcodes.h"

namespace {
// A card with the code, slightly turned, on a wooden-brown table under uneven light.
cv::Mat Scene(const std::string& text, int paper, int ink, double light) {
  cv::Mat frame(480, 640, CV_8UC3);
  for (int y = 0; y < frame.rows; ++y)
    for (int x = 0; x < frame.cols; ++x) {
      double shade = light * (0.8 + 0.2 * (1.0 - double(x) / frame.cols));
      frame.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(60 * shade), uchar(95 * shade), uchar(140 * shade));
    }
  const int side = 300;
  auto modules = ZXingBarcodes().EncodeQR(text, side, side);
  cv::Mat card(side + 40, side + 40, CV_8UC3, cv::Scalar::all(paper));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (!modules[size_t(y) * side + x])
        card.at<cv::Vec3b>(y + 20, x + 20) = cv::Vec3b(uchar(ink), uchar(ink), uchar(ink));
  cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(card.cols / 2.0f, card.rows / 2.0f), 7, 1.0);
  turn.at<double>(0, 2) += (frame.cols - card.cols) / 2.0;
  turn.at<double>(1, 2) += (frame.rows - card.rows) / 2.0;
  cv::Mat mask(card.size(), CV_8UC1, cv::Scalar(255)), warpedMask, warped;
  cv::warpAffine(card, warped, turn, frame.size(), cv::INTER_LINEAR);
  cv::warpAffine(mask, warpedMask, turn, frame.size(), cv::INTER_NEAREST);
  cv::Mat lit;
  warped.convertTo(lit, -1, light, 0);
  lit.copyTo(frame, warpedMask);
  cv::GaussianBlur(frame, frame, cv::Size(3, 3), 0.6);
  return frame;
}
}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  struct Image {
    std::string name, text;
    int paper, ink;
    double light;
  };
  const Image images[] = {
      {"box_QV24451MR3", "QV24451MR3", 240, 25, 1.0},      {"box_QV28832MR3", "QV28832MR3", 240, 25, 1.0},
      {"box_QV53189MR3", "QV53189MR3", 240, 25, 1.0},      {"box_QV87784MR3", "QV87784MR3", 240, 25, 1.0},
      {"box_0123456789", "0123456789", 240, 25, 1.0},      {"challenge_QVSITU0007", "QVSITU0007", 240, 25, 1.0},
      {"box_QV53189MR3_dim", "QV53189MR3", 140, 116, 0.7},  // grey paper, dim light
  };
  for (auto& im : images) {
    std::string path = dir + "/" + im.name + ".png";
    if (!cv::imwrite(path, Scene(im.text, im.paper, im.ink, im.light))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
