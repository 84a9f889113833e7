// The committed camera images (tools/qr_test_images.cpp) read as the scripted driver will show them.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/barcode/zxing/zxing_barcodes.h"
#include "scanning/reader/qr_parser.h"

namespace {
// Reads an image as packed RGBA and writes its size to w and h, which the caller must pass on to
// Decode unchanged.
Pixels Load(const std::string& name, int* w, int* h) {
  cv::Mat bgr = cv::imread(std::string(QB_SOURCE_DIR) + "/tests/scanning/images/" + name, cv::IMREAD_COLOR);
  EXPECT_FALSE(bgr.empty()) << name;
  Pixels px(size_t(bgr.cols) * bgr.rows);
  // Wraps the vector's memory without copying. Size and type already fit the conversion's output,
  // so cvtColor writes straight into px instead of allocating a new buffer.
  cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, px.data());
  cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
  *w = bgr.cols;
  *h = bgr.rows;
  return px;
}
}  // namespace

TEST(TestImages, EachReadsAsItsCode) {
  QRParser parser;
  for (std::string code : {"QV24451MR3", "QV28832MR3", "QV53189MR3", "QV87784MR3", "0123456789"}) {
    int w, h;
    Pixels px = Load("box_" + code + ".png", &w, &h);
    auto r = parser.Decode(&px, w, h);
    ASSERT_TRUE(r) << code;
    EXPECT_EQ(r->Value(), code);
  }
  int w, h;
  // The challenge image holds a challenge id, not a box code; the parser reads both alike.
  Pixels px = Load("challenge_QVSITU0007.png", &w, &h);
  auto r = parser.Decode(&px, w, h);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Value(), "QVSITU0007");
}

TEST(TestImages, DimGreyCardNeedsTheBadLightPasses) {
  int w, h;
  Pixels px = Load("box_QV53189MR3_dim.png", &w, &h);
  auto withFallback = QRParser().Decode(&px, w, h);
  ASSERT_TRUE(withFallback);
  EXPECT_EQ(withFallback->Value(), "QV53189MR3");
  BarcodeDecodeOptions plain = QRParser::DecoderOptions(DeviceCameraOptions::Default());
  // Only these four passes differ from the first decode of the same pixels, so the failure below
  // shows that at least one of them is needed.
  plain.histogramPass = plain.fixedThresholdPass = plain.localContrastPass = plain.sharpenedPass = false;
  EXPECT_FALSE(ZXingDecoder(plain).Decode(px.data(), w, h));
}
