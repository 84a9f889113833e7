#include "scanning/card_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/barcode/zxing/zxing_barcodes.h"

namespace fs = std::filesystem;

TEST(CardSheet, PrintsEveryBoxCodeReadableEvenSmall) {
  auto path = fs::temp_directory_path() / ("qb_cards_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(PrintCardSheet(path.string(), &error)) << error;
  cv::Mat sheet = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
  fs::remove(path);
  ASSERT_EQ(sheet.cols, kCardSheetWidth);
  ASSERT_EQ(sheet.rows, kCardSheetHeight);
  auto layout = CardSheetLayout();
  ASSERT_EQ(layout.size(), 5u);
  ZXingDecoder decoder;
  for (auto& card : layout) {
    // What a phone sees from across the table: the card at about 120 px.
    cv::Mat crop = sheet(cv::Rect(card.x - 40, card.y - 40, card.side + 80, card.side + 80)), small;
    cv::resize(crop, small, cv::Size(140, 140), 0, 0, cv::INTER_AREA);
    cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(200));
    small.copyTo(frame(cv::Rect(250, 170, 140, 140)));
    auto r = decoder.DecodeGrey(frame.data, frame.cols, frame.rows, int(frame.step));
    ASSERT_TRUE(r) << card.code;
    EXPECT_EQ(r->text, card.code);
    // The text below the code is printed (dark pixels under the square).
    cv::Mat below = sheet(cv::Rect(card.x, card.y + card.side + 10, card.side, 120));
    EXPECT_GT(cv::countNonZero(below < 100), 2000) << card.code;
  }
  EXPECT_FALSE(PrintCardSheet("/no/such/folder/cards.png", &error));
  EXPECT_NE(error.find("/no/such/folder/cards.png"), std::string::npos);
}
