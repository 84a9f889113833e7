// The real matcher on synthetic camera frames: each board printed on a table and seen under
// perspective, rotation, scale, blur and dim light.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/ar/board_frames.h"
#include "platform/ar/opencv/orb_image_matcher.h"
#include "platform/ar/opencv/orb_image_tracking.h"
#include "support/sanitizers.h"

namespace {
// One library and one matcher, built in SetUpTestSuite, serve the whole suite, so a test that
// changed either would change it for the tests after it.
class OrbMatcher : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // OpenCV keeps the thread count for the whole process, so this setting outlives the suite.
    cv::setNumThreads(1);
    std::string error;
    // A failed assertion leaves this function at once, so Make is not given a library that did not
    // load.
    ASSERT_TRUE(LoadReferenceImageLibrary(std::string(QB_ASSETS_DIR) + "/boards/library.json", &library, &error))
        << error;
    matcher = OrbImageMatcher::Make(library, OrbTrackingOptions{}, &error);
    ASSERT_TRUE(matcher) << error;
  }
  static void TearDownTestSuite() { matcher.reset(); }

  static inline ReferenceImageLibrary library;
  static inline std::unique_ptr<OrbImageMatcher> matcher;
};

struct NamedView {
  const char* what;
  BoardView view;
};

// The arguments left out describe a flat, unturned, sharp board in full light at the middle of a
// 640 x 480 frame.
BoardView View(float width, float turn = 0, float tilt = 0, float blur = 0, float light = 1,
               cv::Point2f centre = {320, 240}) {
  BoardView v;
  v.width = width;
  v.turn = turn;
  v.tilt = tilt;
  v.blur = blur;
  v.light = light;
  v.centre = centre;
  return v;
}

// A row's frame seed comes from its position in the table, so a row inserted in the middle gives
// the views after it other seeds.
const NamedView kViews[] = {
    {"straight on", View(360)},
    {"far", View(200)},
    {"near, cut by the frame edges", View(620)},
    {"turned 30", View(320, 30)},
    {"turned 90", View(320, 90)},
    {"upside down", View(320, 180)},
    {"turned -135", View(300, -135)},
    {"tilted 30", View(380, 0, 30)},
    {"tilted 45", View(380, 0, 45)},
    {"blurred", View(360, 0, 0, 1.5f)},
    {"very blurred", View(360, 0, 0, 2.0f)},
    {"dim", View(360, 0, 0, 0, 0.4f)},
    {"very dim", View(360, 0, 0, 0, 0.28f)},
    {"off centre, turned, tilted, soft and dim", View(260, 25, 35, 1.2f, 0.5f, {250, 280})},
};
}  // namespace

TEST_F(OrbMatcher, EachBoardIsTrackedUnderItsOwnNameInEveryViewAndPlacedWhereItIs) {
  for (int i = 0; i < matcher->Count(); ++i) {
    cv::Mat picture = cv::imread(library.images[size_t(i)].path);
    ASSERT_FALSE(picture.empty());
    // Restarted for each board, so a given view has the same seed on each of them: the first row
    // gets 1, the fourteenth 14.
    int seed = 1;
    for (const NamedView& nv : kViews) {
      auto sightings = matcher->Match(Grey(ViewFrame(picture, nv.view, seed++)));
      const std::string where = matcher->Name(i) + ", " + nv.what;
      // Exactly one: a missed board and a second, false sighting both fail here, before
      // sightings[0] is read.
      ASSERT_EQ(sightings.size(), 1u) << where;
      EXPECT_EQ(sightings[0].image, i) << where << ": seen as " << matcher->Name(sightings[0].image);
      EXPECT_GE(sightings[0].inliers, matcher->Options().trackingInliers) << where;
      // Corners where the picture lies, in order: about 1% of its width off on average (up to 4% for
      // a far board, matched at the coarsest scales); a corner in a plain part of a picture, fitted
      // from features far from it, can be further off.
      auto truth = BoardCorners(picture.size(), nv.view);
      // For a 360 px board a single corner may be up to 36 px off, but the four must average under
      // 14.4 px. One loose corner passes, while a quad with its corners in the wrong order does
      // not.
      double total = 0;
      for (size_t k = 0; k < 4; ++k) {
        double off = std::hypot(sightings[0].corners[k].x - truth[k].x, sightings[0].corners[k].y - truth[k].y);
        EXPECT_LT(off, 0.1 * nv.view.width) << where << ", corner " << k;
        total += off;
      }
      EXPECT_LT(total / 4, 0.04 * nv.view.width) << where;
    }
  }
}

TEST_F(OrbMatcher, TwoBoardsInOneFrameAreBothFound) {
  // Before turning, the two boards span x 25 to 305 and x 335 to 615, so the seam at x 320, where
  // the right half is pasted in, falls in the gap between them.
  cv::Mat frame = ViewFrame(cv::imread(library.images[0].path), View(280, 5, 0, 0, 1, {165, 240}));
  cv::Mat right = ViewFrame(cv::imread(library.images[2].path), View(280, -8, 0, 0, 1, {475, 240}));
  right(cv::Rect(320, 0, 320, 480)).copyTo(frame(cv::Rect(320, 0, 320, 480)));
  auto sightings = matcher->Match(Grey(frame));
  std::set<std::string> names;
  // The set ignores the order of the sightings, and a third name would fail the comparison too.
  for (auto& s : sightings) names.insert(matcher->Name(s.image));
  EXPECT_EQ(names, (std::set<std::string>{"QVTABL0001", "QVTABL0003"}));
}

TEST_F(OrbMatcher, FramesWithoutABoardGiveNothing) {
  for (int seed = 1; seed <= 10; ++seed)
    EXPECT_TRUE(matcher->Match(Grey(ViewFrame(cv::Mat(), View(0), seed))).empty()) << "empty table " << seed;
  for (int seed = 1; seed <= 20; ++seed)
    EXPECT_TRUE(matcher->Match(Grey(ClutterFrame(seed))).empty()) << "cluttered table " << seed;
  // An empty image is accepted and gives an empty list.
  EXPECT_TRUE(matcher->Match(cv::Mat()).empty());
}

// Boards across the table, at any turn and tilted up to 40 degrees: of 20 views, how many are
// tracked under their own name with the corners in place (within 15 % of the width: a board this
// small is fitted from its coarsest features). Floors one below what was measured; the benchmark
// tables every size.
TEST_F(OrbMatcher, BoardsAcrossTheTableAreTracked) {
  if (kSanitized) GTEST_SKIP() << "a rate over 160 frames: measured by the release build";
  struct Floor {
    int width;
    std::array<int, 4> found;  // per board, in the library's order
  };
  // At 120 px the first board must be found in 19 of its 20 views and the second in 14. Each row
  // has four places, so a fifth board in the library needs a floor of its own here.
  const Floor floors[] = {{120, {19, 14, 19, 16}}, {140, {19, 19, 19, 19}}};
  for (const Floor& floor : floors)
    for (int b = 0; b < matcher->Count(); ++b) {
      cv::Mat picture = cv::imread(library.images[size_t(b)].path);
      int found = 0;
      for (int seed = 0; seed < 20; ++seed) {
        // Each board has its own range of view seeds, 0 to 19 for the first and 1000 to 1019 for
        // the second, while the frame seeds repeat from board to board.
        BoardView v = FarView(float(floor.width), seed + 1000 * b);
        for (const ImageSighting& s : matcher->Match(Grey(ViewFrame(picture, v, seed)))) {
          std::array<cv::Point2f, 4> at;
          for (size_t k = 0; k < 4; ++k) at[k] = {s.corners[k].x, s.corners[k].y};
          // A wrong name fails the test outright, whereas a missed view or misplaced corners only
          // lower the count.
          EXPECT_EQ(s.image, b) << matcher->Name(b) << " seen as " << matcher->Name(s.image);
          if (s.image == b && s.inliers >= matcher->Options().trackingInliers &&
              SameCorners(BoardCorners(picture.size(), v), at, v.width, 0.15f))
            ++found;
        }
      }
      EXPECT_GE(found, floor.found[size_t(b)]) << matcher->Name(b) << " at " << floor.width << " px";
    }
}

TEST_F(OrbMatcher, PostersDrawnLikeTheBoardsGiveNothing) {
  auto posters = PosterFrames();
  // Checked before the loop, which would pass without a single comparison on an empty set.
  ASSERT_EQ(posters.size(), 16u) << "the posters in tests/platform/ar/images are missing";
  for (size_t i = 0; i < posters.size(); ++i) {
    auto sightings = matcher->Match(Grey(posters[i]));
    // The message is evaluated only on failure, when there is at least one sighting, so
    // sightings[0] exists.
    EXPECT_TRUE(sightings.empty()) << "poster view " << i << " seen as " << matcher->Name(sightings[0].image);
  }
}

TEST_F(OrbMatcher, RealPhotosOfOtherThingsGiveNothing) {
  const std::filesystem::path configured = QB_TESTDATA_DIR;
  // Without a configured folder the test is skipped, but a configured one that lacks the photos
  // fails below, so a mistyped path does not look like a pass.
  if (configured.empty())
    GTEST_SKIP() << "the photo set is not configured: configure with -DQB_TESTDATA_DIR=<folder holding qr-photos/>";
  const std::filesystem::path root = configured / "qr-photos";
  ASSERT_TRUE(std::filesystem::is_directory(root)) << "QB_TESTDATA_DIR is set, but " << root << " is missing";
  // QR codes on boxes, screens, paper and walls: features everywhere, and no board.
  int photos = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".png" && e.path().extension() != ".jpg") continue;
    cv::Mat photo = cv::imread(e.path().string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(photo.empty()) << e.path();
    // The longer side becomes 640 px: a 1280 x 960 photo is halved to 640 x 480, and a smaller
    // photo is enlarged.
    const double scale = 640.0 / std::max(photo.cols, photo.rows);
    cv::resize(photo, photo, cv::Size(), scale, scale, cv::INTER_AREA);
    auto sightings = matcher->Match(photo);
    EXPECT_TRUE(sightings.empty()) << e.path() << " seen as " << matcher->Name(sightings[0].image);
    ++photos;
  }
  // Catches a partial photo set, on which the loop would pass with fewer checks.
  EXPECT_EQ(photos, 162);
}

TEST_F(OrbMatcher, APictureWithoutDetailOrUnreadableIsRefused) {
  const auto dir = std::filesystem::temp_directory_path();
  // The process id keeps test processes running side by side from writing or removing each other's
  // picture.
  const std::string blank = (dir / ("qb_blank_" + std::to_string(::getpid()) + ".png")).string();
  // A single flat colour has no corners for the feature detector to find.
  cv::imwrite(blank, cv::Mat(300, 400, CV_8UC3, cv::Scalar(200, 200, 200)));
  std::string error;
  EXPECT_FALSE(OrbImageMatcher::Make({{{"BLANK", blank}}}, OrbTrackingOptions{}, &error));
  EXPECT_NE(error.find("too little detail"), std::string::npos) << error;
  std::filesystem::remove(blank);
  // The file is gone now, so the same path serves as the unreadable picture. The text expected
  // here differs from the first one, so a message left over from that call would not satisfy it.
  EXPECT_FALSE(OrbImageMatcher::Make({{{"GONE", blank}}}, OrbTrackingOptions{}, &error));
  EXPECT_NE(error.find("cannot read the reference picture " + blank), std::string::npos) << error;
  EXPECT_FALSE(OrbImageTracking().MakeTracker({{{"GONE", blank}}}, &error));
}
