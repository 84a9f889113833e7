// The real decoder against the photo set. Kept out of the ThreadSanitizer binary: OpenCV's image
// loading runs in uninstrumented libraries that the sanitizer reports on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "scanning/reader/qr_parser.h"

namespace fs = std::filesystem;

TEST(QRParser, ReadsThePhotoSetWithItsDefaults) {
  const fs::path configured = QB_TESTDATA_DIR;
  if (configured.empty())
    GTEST_SKIP() << "the QR photo set is not configured: configure with -DQB_TESTDATA_DIR=<folder holding "
                    "qr-photos/> (scripts/test takes it from the QB_TESTDATA_DIR environment variable)";
  const fs::path root = configured / "qr-photos";
  ASSERT_TRUE(fs::is_directory(root)) << "QB_TESTDATA_DIR is set, but " << root << " is missing";
  QRParser parser;
  int photos = 0, read = 0;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    auto ext = e.path().extension();
    if (ext != ".png" && ext != ".jpg") continue;
    auto txt = e.path();
    txt.replace_extension(".txt");
    std::ifstream in(txt, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    cv::Mat bgr = cv::imread(e.path().string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(bgr.empty()) << e.path();
    Pixels px(size_t(bgr.cols) * bgr.rows);
    cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, px.data());
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    ++photos;
    auto r = parser.Decode(&px, bgr.cols, bgr.rows);
    if (r && r->Value() == expected.str()) ++read;
  }
  EXPECT_EQ(photos, 162);
  // Measured: 145 with the default binarizer alone, 148 with the GlobalHistogram pass.
  EXPECT_GE(read, 148);
}
