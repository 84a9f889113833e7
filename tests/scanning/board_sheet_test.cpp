/*
 * Prints the board sheet to a temporary PNG, reads it back and shows each picture to the ORB
 * matcher the way a camera would see it. The layout gives both the place to cut and the name the
 * matcher must answer, so picture, position and library entry have to agree.
 */
#include "scanning/board_sheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/assets.h"
#include "platform/ar/opencv/orb_image_matcher.h"

namespace fs = std::filesystem;

TEST(BoardSheet, PrintsEveryBoardPictureTrackableUnderItsNameWithItsTitle) {
  Assets::SetRoot(QB_ASSETS_DIR);
  auto path = fs::temp_directory_path() / ("qb_boards_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(PrintBoardSheet(path.string(), &error)) << error;
  cv::Mat sheet = cv::imread(path.string(), cv::IMREAD_COLOR);
  fs::remove(path);
  ASSERT_EQ(sheet.cols, kBoardSheetWidth);
  ASSERT_EQ(sheet.rows, kBoardSheetHeight);
  std::vector<BoardPlacement> layout;
  ASSERT_TRUE(BoardSheetLayout(&layout, &error)) << error;
  ASSERT_EQ(layout.size(), 4u);
  EXPECT_EQ(layout[0].title, "El tablero encantado");  // the challenge's name, not its id
  ReferenceImageLibrary library;
  ASSERT_TRUE(LoadReferenceImageLibrary(std::string(QB_ASSETS_DIR) + "/boards/library.json", &library, &error));
  auto matcher = OrbImageMatcher::Make(library, OrbTrackingOptions{}, &error);
  ASSERT_TRUE(matcher) << error;
  for (auto& board : layout) {
    cv::Rect where(board.x, board.y, board.width, board.height);
    // The intersection equals the rectangle only if the board lies wholly on the sheet; a board
    // past the edge would make the crop below throw.
    ASSERT_TRUE((where & cv::Rect(0, 0, sheet.cols, sheet.rows)) == where) << board.id;
    // The printed picture, cut out and seen by the camera across the table at 300 px wide.
    cv::Mat seen, grey;
    // INTER_AREA averages the source pixels, so shrinking adds no false detail for the matcher to
    // latch onto.
    cv::resize(sheet(where), seen, cv::Size(300, 225), 0, 0, cv::INTER_AREA);
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(60, 95, 140));
    seen.copyTo(frame(cv::Rect(170, 128, 300, 225)));
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    auto sightings = matcher->Match(grey);
    // Exactly one sighting also rules out a second board being mistaken for this one.
    ASSERT_EQ(sightings.size(), 1u) << board.id;
    EXPECT_EQ(matcher->Name(sightings[0].image), board.id);
    // Its name and id are printed below it.
    cv::Mat below;
    // Starting 20 px lower keeps the picture's own dark pixels out of the count.
    cv::cvtColor(sheet(cv::Rect(board.x, board.y + board.height + 20, board.width, 150)), below, cv::COLOR_BGR2GRAY);
    EXPECT_GT(cv::countNonZero(below < 100), 2000) << board.id;
  }
  EXPECT_FALSE(PrintBoardSheet("/no/such/folder/boards.png", &error));
  EXPECT_NE(error.find("/no/such/folder/boards.png"), std::string::npos);
}
