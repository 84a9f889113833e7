/*
 * Prints the sheet of box cards and examines it twice: in grey, to decode each code at a small
 * size, and in colour, to check the margin, the band and the printed names. The layout places the
 * crops in both tests, so they follow the cards if these move. Each test puts the process id in
 * its own file name, so parallel runs don't overwrite each other's sheet.
 */
#include "scanning/card_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <set>

#include "engine/assets.h"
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
    // The 40 px kept on each side leave a light border around the code, which a QR decoder needs
    // to find it. A side of 480 would come out as 480 x 140 / 560 = 120 px.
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

TEST(CardSheet, EachCardWearsItsBoxColourAndIconInsideThePrintMargin) {
  Assets::SetRoot(QB_ASSETS_DIR);
  auto path = fs::temp_directory_path() / ("qb_cards_look_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(PrintCardSheet(path.string(), &error)) << error;
  cv::Mat sheet = cv::imread(path.string(), cv::IMREAD_COLOR);  // BGR
  fs::remove(path);
  ASSERT_FALSE(sheet.empty());
  // Nothing is printed in the margin a printer cannot reach.
  cv::Mat ink;
  // Ink is a pixel with all three channels at 250 or less, which lets near-white pass as paper.
  // One stray dark pixel is enough to widen the bounding box and fail the margin checks.
  cv::inRange(sheet, cv::Scalar(0, 0, 0), cv::Scalar(250, 250, 250), ink);
  cv::Rect inked = cv::boundingRect(ink);
  EXPECT_GE(inked.x, kCardSheetMargin);
  EXPECT_GE(inked.y, kCardSheetMargin);
  // x + width is one past the last inked column, so ink may touch the margin but not enter it.
  EXPECT_LE(inked.x + inked.width, kCardSheetWidth - kCardSheetMargin);
  EXPECT_LE(inked.y + inked.height, kCardSheetHeight - kCardSheetMargin);
  // At 300 pixels per inch, 142 px is 12.02 mm and 141 px only 11.94 mm.
  EXPECT_GE(kCardSheetMargin * 25.4 / 300, 12.0) << "millimetres";

  // Written blue, green, red, the channel order of the loaded sheet.
  std::map<std::string, cv::Vec3b> colour = {{"situacion", {0xa8, 0x5f, 0x1f}},
                                             {"silaba", {0x5a, 0x89, 0x23}},
                                             {"categoria", {0xa3, 0x3f, 0x7d}},
                                             {"unatras", {0x2b, 0x39, 0xc0}}};
  std::set<std::string> titles;
  for (auto& card : CardSheetLayout()) {
    SCOPED_TRACE(card.code);
    titles.insert(card.title);
    // Checked first because operator[] below would quietly add a black entry for an unknown box.
    ASSERT_TRUE(colour.count(card.box));
    // The band above the code: the box colour at its left end, the white icon and name in it.
    cv::Vec3b band = sheet.at<cv::Vec3b>(card.cardY + 40, card.cardX + 60);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(band[c], colour[card.box][c], 3);
    cv::Mat strip = sheet(cv::Rect(card.cardX + 60, card.cardY + 10, card.cardW - 120, 100));
    cv::Mat whiteInStrip;
    cv::inRange(strip, cv::Scalar(235, 235, 235), cv::Scalar(255, 255, 255), whiteInStrip);
    EXPECT_GT(cv::countNonZero(whiteInStrip), 2500) << "icon and name";
    EXPECT_GE(card.y, card.cardY) << "the code sits inside its card";
    EXPECT_LE(card.y + card.side, card.cardY + card.cardH);
  }
  EXPECT_TRUE(titles.count("Situación") && titles.count("Una tras otra") && titles.count("Código de prueba"));
}
