// Draws the four printed board images the AR scanner recognises, each named by its challenge id,
// and a photo-like camera frame of each for the scanner tests. Deterministic (fixed seeds, no
// clock); run by hand after changing a picture:
//   build/release/tools/qb_board_images assets/boards tests/scanning/images tests/platform/ar/images
// It also draws posters in the boards' style that are none of them, the tracker's hardest negatives.
// The pictures are busy on purpose: many corners and letters give the feature tracker plenty to
// hold on to, and no element is shared between two boards, so one is never taken for another.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// The drawing functions mix these constants with literal coordinates laid out for 1024 by 768, so
// changing the size here alone would leave castles, tiles and tracks where they are.
constexpr int kW = 1024, kH = 768;
const int kAA = cv::LINE_AA;

// OpenCV stores colours as blue, green, red, so the arguments are swapped here: Rgb(255, 0, 0)
// becomes (0, 0, 255). The colours below can then be written in the usual order.
cv::Scalar Rgb(int r, int g, int b) { return cv::Scalar(b, g, r); }

void VerticalGradient(cv::Mat& img, cv::Scalar top, cv::Scalar bottom) {
  for (int y = 0; y < img.rows; ++y) {
    // t is 0 on the first row and 1 on the last, which is why the divisor is rows - 1; the image
    // must have at least two rows. Every row is painted, so callers may pass a freshly allocated
    // image.
    double t = double(y) / (img.rows - 1);
    cv::line(img, {0, y}, {img.cols - 1, y}, top * (1 - t) + bottom * t);
  }
}

// Text centred on `c`, turned by `degrees`, drawn through a small tile so that it can lean.
void Text(cv::Mat& img, const std::string& s, cv::Point c, double scale, cv::Scalar color, int thick,
          double degrees = 0, int font = cv::FONT_HERSHEY_DUPLEX) {
  int base = 0;
  cv::Size sz = cv::getTextSize(s, font, scale, thick, &base);
  // The side is the diagonal of the text box plus a small margin, so no corner of the text leaves
  // the tile at any angle.
  int side = int(std::hypot(sz.width, sz.height + base)) + 8;
  cv::Mat tile(side, side, CV_8UC3, cv::Scalar::all(0)), mask(side, side, CV_8UC1, cv::Scalar(0));
  // putText takes the left end of the baseline, not a corner of the box. Adding the text height
  // before halving puts the baseline below the middle, which centres the letters in the tile.
  cv::Point org((side - sz.width) / 2, (side + sz.height) / 2);
  cv::putText(tile, s, org, font, scale, color, thick, kAA);
  cv::putText(mask, s, org, font, scale, cv::Scalar(255), thick, kAA);
  // Positive degrees turn the text anticlockwise. Tile and mask get the same matrix, so that the
  // mask keeps lying exactly over the letters.
  cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(side / 2.0f, side / 2.0f), degrees, 1.0);
  cv::warpAffine(tile, tile, turn, tile.size(), cv::INTER_LINEAR);
  cv::warpAffine(mask, mask, turn, mask.size(), cv::INTER_LINEAR);
  cv::Rect to(c.x - side / 2, c.y - side / 2, side, side);
  // Text near the border is cut, not rejected. With c.x = 20 and side = 60 the tile would start at
  // x = -10; the clipped part starts at 0, and from.x = 10 skips the ten tile columns that fall
  // outside.
  cv::Rect clipped = to & cv::Rect(0, 0, img.cols, img.rows);
  cv::Rect from(clipped.x - to.x, clipped.y - to.y, clipped.width, clipped.height);
  cv::Mat dst = img(clipped), m, a;
  mask(from).convertTo(m, CV_32F, 1 / 255.0);
  cv::Mat src = tile(from), blended(dst.size(), CV_8UC3);
  for (int y = 0; y < dst.rows; ++y)
    for (int x = 0; x < dst.cols; ++x) {
      // k is 0 where the tile holds no letter, which leaves the board as it is, and 1 inside a
      // stroke, which takes the letter's colour.
      float k = m.at<float>(y, x);
      const cv::Vec3b s3 = src.at<cv::Vec3b>(y, x), d3 = dst.at<cv::Vec3b>(y, x);
      for (int ch = 0; ch < 3; ++ch)
        blended.at<cv::Vec3b>(y, x)[ch] = uchar(std::lround(s3[ch] * k + d3[ch] * (1 - k)));
    }
  // dst is a view into img, not a copy, so this writes the finished patch into the picture.
  blended.copyTo(dst);
}

void Star(cv::Mat& img, cv::Point c, double r, cv::Scalar color, double turn = 0) {
  std::vector<cv::Point> pts;
  for (int i = 0; i < 10; ++i) {
    // Ten points, 36 degrees apart, alternate between the full radius and 0.45 of it. Subtracting
    // a quarter turn puts the first tip at the top, because y grows downwards. With r = 16 the
    // inner points lie 7.2 from the centre before rounding.
    double a = turn + i * CV_PI / 5 - CV_PI / 2, rr = i % 2 ? r * 0.45 : r;
    pts.emplace_back(c.x + int(rr * std::cos(a)), c.y + int(rr * std::sin(a)));
  }
  cv::fillPoly(img, std::vector<std::vector<cv::Point>>{pts}, color, kAA);
}

void Poly(cv::Mat& img, std::vector<cv::Point> pts, cv::Scalar fill, cv::Scalar edge = cv::Scalar(-1, 0, 0)) {
  cv::fillPoly(img, std::vector<std::vector<cv::Point>>{pts}, fill, kAA);
  // A negative first channel means no outline. Rgb() with ordinary values never gives one, so
  // every real colour is drawn.
  if (edge[0] >= 0) cv::polylines(img, std::vector<std::vector<cv::Point>>{pts}, true, edge, 3, kAA);
}

// A border of its own per board (width, inner line), so that no two boards share corners.
void Frame(cv::Mat& img, cv::Scalar outer, int width, cv::Scalar inner = cv::Scalar(-1, 0, 0), int inset = 0,
           int line = 0) {
  // The stroke is centred on the image's edge and half of it falls outside, so twice the width is
  // asked for: a width of 14 is drawn 28 thick and leaves about 14 pixels visible.
  cv::rectangle(img, {0, 0}, {kW - 1, kH - 1}, outer, 2 * width);
  if (inner[0] >= 0) cv::rectangle(img, {inset, inset}, {kW - 1 - inset, kH - 1 - inset}, inner, line, kAA);
}

// El tablero encantado: a castle under a starry night.
cv::Mat Castle() {
  cv::Mat img(kH, kW, CV_8UC3);
  VerticalGradient(img, Rgb(18, 14, 60), Rgb(96, 56, 140));
  // One generator serves the stars, stones, pines and pebbles in turn. Adding or removing a draw
  // anywhere shifts every random value after it, which changes the printed board and its photo.
  cv::RNG rng(101);
  for (int i = 0; i < 70; ++i)
    Star(img, {rng.uniform(40, kW - 40), rng.uniform(40, 330)}, rng.uniform(4.0, 13.0), Rgb(255, 240, 170),
         rng.uniform(0.0, 1.2));
  // The second disc, 30 to the right and 20 up, is painted in a dark night tone over the first and
  // leaves the crescent.
  cv::circle(img, {850, 130}, 70, Rgb(250, 236, 180), cv::FILLED, kAA);
  cv::circle(img, {880, 110}, 62, Rgb(30, 22, 78), cv::FILLED, kAA);  // crescent
  Poly(img, {{0, 560}, {180, 450}, {360, 520}, {560, 430}, {760, 510}, {1024, 440}, {1024, 768}, {0, 768}},
       Rgb(34, 70, 52));
  // Walls of stone blocks, offset every other row.
  cv::Rect wall(260, 330, 500, 300);
  cv::rectangle(img, wall, Rgb(128, 124, 140), cv::FILLED);
  // Blocks repeat every 70 by 30 pixels but are 66 by 26, so the wall colour shows through as 4
  // pixel joints. Odd rows begin 35 pixels further left, and the intersection with wall trims the
  // blocks that stick out at either end.
  for (int row = 0, y = wall.y; y < wall.br().y; ++row, y += 30)
    for (int x = wall.x - (row % 2) * 35; x < wall.br().x; x += 70) {
      cv::Rect b = cv::Rect(x + 2, y + 2, 66, 26) & wall;
      // The upper bound is exclusive, so s runs from -18 to 17 and shifts the three channels
      // alike: the stones differ in brightness, not in hue.
      int s = rng.uniform(-18, 18);
      cv::rectangle(img, b, Rgb(140 + s, 136 + s, 152 + s), cv::FILLED);
    }
  for (int x = wall.x; x < wall.br().x; x += 50)
    cv::rectangle(img, {x, 300}, {x + 28, 330}, Rgb(128, 124, 140), cv::FILLED);
  // top is the height of the tower's body; battlements, roof and flag rise above it. With top =
  // 270 the roof's tip is at 120 and the flagpole ends at 70. With 240 a flag would reach 40 and
  // run into the title centred at 80.
  auto tower = [&](int x, int w, int top, bool flag) {
    cv::rectangle(img, {x, top}, {x + w, 630}, Rgb(110, 104, 126), cv::FILLED);
    for (int y = top + 20; y < 620; y += 40) cv::line(img, {x, y}, {x + w, y}, Rgb(84, 80, 98), 3);
    for (int i = 0; i < 4; ++i)
      cv::rectangle(img, {x + i * w / 4 + 4, top - 26}, {x + i * w / 4 + w / 8 + 4, top}, Rgb(110, 104, 126),
                    cv::FILLED);
    Poly(img, {{x - 12, top - 26}, {x + w / 2, top - 150}, {x + w + 12, top - 26}}, Rgb(170, 40, 60), Rgb(90, 20, 40));
    cv::rectangle(img, {x + w / 2 - 12, top + 50}, {x + w / 2 + 12, top + 100}, Rgb(255, 200, 80), cv::FILLED);
    if (!flag) return;
    cv::line(img, {x + w / 2, top - 150}, {x + w / 2, top - 200}, Rgb(60, 40, 30), 4, kAA);
    Poly(img, {{x + w / 2, top - 200}, {x + w / 2 + 46, top - 186}, {x + w / 2, top - 170}}, Rgb(250, 210, 40));
  };
  tower(200, 110, 270, true);
  tower(714, 110, 270, true);
  tower(455, 110, 240, false);  // the title sits above it
  // Windows with crosses and the arched door.
  for (int x : {310, 390, 610, 690}) {
    cv::rectangle(img, {x, 400}, {x + 40, 460}, Rgb(255, 214, 90), cv::FILLED);
    cv::line(img, {x + 20, 400}, {x + 20, 460}, Rgb(70, 50, 40), 3);
    cv::line(img, {x, 430}, {x + 40, 430}, Rgb(70, 50, 40), 3);
  }
  // Angles 180 to 360 give the upper half, as y grows downwards. Its flat side lies at 560, where
  // the rectangle of the same width begins.
  cv::ellipse(img, {510, 560}, {55, 55}, 0, 180, 360, Rgb(80, 46, 30), cv::FILLED, kAA);
  cv::rectangle(img, {455, 560}, {565, 630}, Rgb(80, 46, 30), cv::FILLED);
  for (int x = 470; x < 560; x += 18) cv::line(img, {x, 515}, {x, 630}, Rgb(50, 28, 18), 3);
  cv::circle(img, {540, 590}, 6, Rgb(240, 200, 60), cv::FILLED, kAA);
  // Pine trees and a winding path to the door.
  for (int i = 0; i < 9; ++i) {
    // Five pines stand on the left at x = 30 to 190 and four on the right at 800 to 965, which
    // keeps the castle and path free. Their feet cycle through 700, 675 and 650.
    int x = i < 5 ? 30 + i * 40 : 800 + (i - 5) * 55, base = 700 - (i % 3) * 25, h = rng.uniform(90, 150);
    cv::rectangle(img, {x - 6, base - 20}, {x + 6, base}, Rgb(80, 50, 30), cv::FILLED);
    // Three tiers from the bottom up: each is 6 pixels narrower per side, starts a quarter of the
    // height higher and is lighter. Drawing upwards lets the upper tiers overlap the lower ones.
    for (int k = 0; k < 3; ++k)
      Poly(img,
           {{x - 34 + k * 6, base - 20 - k * h / 4},
            {x, base - 20 - h + k * 12},
            {x + 34 - k * 6, base - 20 - k * h / 4}},
           Rgb(20 + 10 * k, 90 + 15 * k, 50));
  }
  Poly(img, {{470, 630}, {550, 630}, {640, 768}, {380, 768}}, Rgb(196, 170, 120));
  for (int i = 0; i < 14; ++i)
    cv::ellipse(img, {rng.uniform(410, 610), rng.uniform(640, 750)}, {rng.uniform(8, 16), rng.uniform(5, 9)},
                rng.uniform(0, 180), 0, 360, Rgb(150, 130, 96), cv::FILLED, kAA);
  Text(img, "EL CASTILLO", {512, 80}, 2.0, Rgb(255, 224, 120), 4, 0, cv::FONT_HERSHEY_TRIPLEX);
  Frame(img, Rgb(60, 30, 90), 14, Rgb(230, 190, 90), 20, 5);
  // The stars are drawn after the frame because they sit across its inner line, which would
  // otherwise run over them.
  for (cv::Point c : {cv::Point(40, 40), cv::Point(kW - 40, 40), cv::Point(kW - 40, kH - 40), cv::Point(40, kH - 40)})
    Star(img, c, 16, Rgb(230, 190, 90));
  return img;
}

// La sílaba del tablero: leaning letter tiles of syllables on a warm checked cloth.
cv::Mat Syllables() {
  cv::Mat img(kH, kW, CV_8UC3, Rgb(252, 236, 200));
  // Odd rows start one square further right and the step covers two squares, so only every second
  // square is painted and the background colour supplies the rest.
  for (int y = 0; y < kH; y += 64)
    for (int x = (y / 64) % 2 * 64; x < kW; x += 128)
      cv::rectangle(img, {x, y}, {x + 63, y + 63}, Rgb(246, 214, 160), cv::FILLED);
  const char* syllables[] = {"MA", "PE", "SO",  "LU", "TI",  "CA",  "NE",  "RO",  "BU",  "FA", "GI", "DO",
                             "ZA", "JU", "QUE", "VI", "TRA", "BLO", "CHE", "LLA", "PRI", "ME", "SU", "GA"};
  const cv::Scalar tiles[] = {Rgb(230, 80, 60),  Rgb(40, 140, 200), Rgb(70, 170, 90),
                              Rgb(240, 170, 40), Rgb(150, 80, 180), Rgb(30, 160, 160)};
  cv::RNG rng(202);
  // Letters printed on the cloth, every one at its own place, size and lean: corners a tracker can
  // tell apart even where the checks repeat.
  for (int k = 0; k < 70; ++k) {
    // The upper bound is exclusive: 0 to 25 covers A to Z.
    const std::string letter(1, char('A' + rng.uniform(0, 26)));
    Text(img, letter, {rng.uniform(20, kW - 20), rng.uniform(20, kH - 20)}, rng.uniform(0.8, 1.5), Rgb(196, 130, 84), 2,
         rng.uniform(-60.0, 60.0));
  }
  // i counts through the four rows of six and indexes the syllables directly. There are 24 of
  // them; a larger grid would need more entries, since nothing checks the bound.
  int i = 0;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col, ++i) {
      // Tiles stand 160 by 165 pixels apart and are moved by at most 14 and 12, so the grid stays
      // readable while no two gaps between tiles have to be the same.
      cv::Point c(110 + col * 160 + rng.uniform(-14, 14), 130 + row * 165 + rng.uniform(-12, 12));
      double lean = rng.uniform(-25.0, 25.0);
      // RotatedRect turns clockwise for a positive angle while Text turns anticlockwise, hence the
      // letters and numbers below get -lean to follow their tile.
      cv::RotatedRect r(c, cv::Size2f(128, 118), float(lean));
      cv::Point2f p[4];
      r.points(p);
      std::vector<cv::Point> q(p, p + 4);
      std::vector<cv::Point> shadow;
      // The shadow is the same outline moved 8 pixels right and down. It has to be drawn before
      // the tile, which then covers most of it.
      for (auto& v : q) shadow.emplace_back(v.x + 8, v.y + 8);
      Poly(img, shadow, Rgb(200, 170, 120));
      Poly(img, q, tiles[i % 6], Rgb(60, 40, 30));
      cv::circle(img, {c.x + 40, c.y - 36}, 7, Rgb(255, 255, 255), cv::FILLED, kAA);
      // Three-letter syllables such as "QUE" are set smaller so that they fit the width of the
      // same tile.
      Text(img, syllables[i], c, std::string(syllables[i]).size() > 2 ? 1.5 : 1.9, Rgb(255, 255, 255), 4, -lean);
      // The small number steps by 7 modulo 10, so neighbours differ: tiles 0, 1 and 2 get 1, 8 and
      // 5. The sequence repeats after ten tiles, which is more than one row.
      Text(img, std::to_string(1 + (i * 7) % 10), {c.x - 42, c.y + 40}, 0.7, Rgb(255, 250, 220), 2, -lean,
           cv::FONT_HERSHEY_SIMPLEX);
      // A dark emblem of its own in the tile's lower right: corners a camera still resolves when
      // the board is across the table and the letters have blurred together.
      const double a = -lean * CV_PI / 180;
      // This turns the offset (34, 34) with the tile, so the emblem stays in the tile's own lower
      // right corner. Without lean it is simply 34 right and 34 down from the centre.
      const cv::Point e(c.x + int(34 * std::cos(a) + 34 * std::sin(a)),
                        c.y + int(-34 * std::sin(a) + 34 * std::cos(a)));
      const cv::Scalar dark = Rgb(30, 24, 40);
      // The colour repeats every six tiles, and i / 6 moves the emblem on by one per row: tiles 0,
      // 6, 12 and 18 share a colour but get emblems 0, 1, 2 and 3.
      switch ((i + i / 6) % 6) {  // never the same emblem on the same colour twice
        case 0:
          Star(img, e, 16, dark, a);
          break;
        case 1:
          Poly(img, {{e.x - 15, e.y + 12}, {e.x + 15, e.y + 12}, {e.x, e.y - 15}}, dark);
          break;
        case 2:
          cv::circle(img, e, 13, dark, cv::FILLED, kAA);
          cv::circle(img, e, 5, Rgb(255, 255, 255), cv::FILLED, kAA);
          break;
        case 3:
          Poly(img, {{e.x, e.y - 15}, {e.x + 15, e.y}, {e.x, e.y + 15}, {e.x - 15, e.y}}, dark);
          break;
        case 4:
          cv::rectangle(img, {e.x - 13, e.y - 13}, {e.x + 13, e.y + 13}, dark, cv::FILLED);
          cv::rectangle(img, {e.x - 4, e.y - 13}, {e.x + 4, e.y + 13}, Rgb(255, 255, 255), cv::FILLED);
          break;
        default:
          Poly(img, {{e.x - 15, e.y - 6}, {e.x - 6, e.y - 15}, {e.x + 15, e.y + 6}, {e.x + 6, e.y + 15}}, dark);
          break;
      }
    }
  // A speech bubble announcing the round.
  cv::ellipse(img, {512, 720}, {300, 40}, 0, 0, 360, Rgb(255, 255, 255), cv::FILLED, kAA);
  // The bubble reaches from y = 680 to 760 and comes after the tiles, because a bottom tile is
  // centred near 625 and is 118 high, so it can extend into that area.
  cv::ellipse(img, {512, 720}, {300, 40}, 0, 0, 360, Rgb(60, 40, 30), 3, kAA);
  Text(img, "DI UNA PALABRA", {512, 720}, 1.3, Rgb(190, 50, 40), 3);
  Frame(img, Rgb(200, 70, 40), 18);
  return img;
}

// Todo lo que ves en el tablero: a meadow full of things to name.
cv::Mat Things() {
  cv::Mat img(kH, kW, CV_8UC3);
  VerticalGradient(img, Rgb(120, 200, 250), Rgb(210, 240, 255));
  // The gradient covers the whole picture first; the meadow then replaces everything from y = 380
  // down.
  cv::rectangle(img, {0, 380}, {kW, kH}, Rgb(110, 190, 80), cv::FILLED);
  cv::RNG rng(303);
  // Sun with rays, clouds.
  for (int k = 0; k < 16; ++k) {
    // Sixteen rays, 22.5 degrees apart, run from 60 to 95 pixels out. The disc drawn afterwards
    // has a radius of 50, which leaves a ring of sky between disc and rays.
    double a = k * CV_PI / 8;
    cv::line(img, {120 + int(60 * std::cos(a)), 110 + int(60 * std::sin(a))},
             {120 + int(95 * std::cos(a)), 110 + int(95 * std::sin(a))}, Rgb(250, 200, 30), 6, kAA);
  }
  cv::circle(img, {120, 110}, 50, Rgb(255, 220, 40), cv::FILLED, kAA);
  for (auto c : {cv::Point(420, 90), cv::Point(700, 140)})
    for (int k = 0; k < 4; ++k)
      cv::circle(img, {c.x + k * 38, c.y + (k % 2) * 12}, 34, Rgb(255, 255, 255), cv::FILLED, kAA);
  // A house with tiles, windows and a chimney.
  cv::rectangle(img, {90, 330}, {330, 530}, Rgb(240, 220, 170), cv::FILLED);
  Poly(img, {{70, 335}, {210, 220}, {350, 335}}, Rgb(190, 60, 40), Rgb(110, 30, 20));
  cv::rectangle(img, {280, 230}, {310, 290}, Rgb(140, 70, 50), cv::FILLED);
  cv::rectangle(img, {180, 430}, {240, 530}, Rgb(110, 70, 40), cv::FILLED);
  for (int x : {110, 260}) {
    cv::rectangle(img, {x, 370}, {x + 50, 420}, Rgb(150, 210, 250), cv::FILLED);
    cv::rectangle(img, {x, 370}, {x + 50, 420}, Rgb(90, 60, 40), 4);
    cv::line(img, {x + 25, 370}, {x + 25, 420}, Rgb(90, 60, 40), 3);
  }
  // Apple tree, kite with its tail, a bicycle, a pond with fish, flowers, a ball and an umbrella.
  cv::rectangle(img, {445, 360}, {475, 520}, Rgb(120, 80, 40), cv::FILLED);
  // The crown comes after the trunk and hides its upper end, so the two need no exact joint.
  cv::circle(img, {460, 320}, 95, Rgb(50, 140, 60), cv::FILLED, kAA);
  // The apples' centres fall in a box of 120 by 110 around the crown. Its farthest corner is about
  // 85 pixels from the crown's centre, less than the radius of 95, so no apple hangs with its
  // centre in the air.
  for (int k = 0; k < 9; ++k)
    cv::circle(img, {400 + rng.uniform(0, 120), 260 + rng.uniform(0, 110)}, 11, Rgb(220, 30, 40), cv::FILLED, kAA);
  Poly(img, {{860, 40}, {910, 100}, {860, 180}, {810, 100}}, Rgb(240, 80, 150), Rgb(120, 30, 80));
  cv::line(img, {860, 40}, {860, 180}, Rgb(120, 30, 80), 2, kAA);
  cv::line(img, {810, 100}, {910, 100}, Rgb(120, 30, 80), 2, kAA);
  for (int k = 0; k < 5; ++k) {
    // a and b are the two ends of one piece of the tail. Each piece starts where the last one
    // ended, 22 left and 30 down, beginning at the kite's lower tip (860, 180), and a bow is tied
    // at each b.
    cv::Point a(860 - k * 22, 180 + k * 30), b(860 - (k + 1) * 22, 180 + (k + 1) * 30);
    cv::line(img, a, b, Rgb(80, 80, 80), 2, kAA);
    Poly(img, {{b.x - 9, b.y}, {b.x, b.y - 9}, {b.x + 9, b.y}, {b.x, b.y + 9}},
         k % 2 ? Rgb(250, 220, 40) : Rgb(60, 120, 230));
  }
  for (int cx : {620, 760}) {
    cv::circle(img, {cx, 470}, 52, Rgb(40, 40, 40), 6, kAA);
    // Eight spokes, 45 degrees apart, are 50 long and so end under the rim, whose radius is 52 and
    // whose stroke is 6 thick.
    for (int k = 0; k < 8; ++k) {
      double a = k * CV_PI / 4;
      cv::line(img, {cx, 470}, {cx + int(50 * std::cos(a)), 470 + int(50 * std::sin(a))}, Rgb(120, 120, 120), 2, kAA);
    }
  }
  cv::line(img, {620, 470}, {680, 400}, Rgb(210, 40, 40), 7, kAA);
  cv::line(img, {680, 400}, {760, 470}, Rgb(210, 40, 40), 7, kAA);
  cv::line(img, {680, 400}, {700, 470}, Rgb(210, 40, 40), 7, kAA);
  cv::line(img, {680, 400}, {672, 380}, Rgb(40, 40, 40), 6, kAA);
  cv::line(img, {740, 390}, {760, 470}, Rgb(210, 40, 40), 7, kAA);
  cv::line(img, {728, 388}, {756, 386}, Rgb(40, 40, 40), 6, kAA);
  cv::ellipse(img, {830, 640}, {170, 80}, 0, 0, 360, Rgb(60, 130, 220), cv::FILLED, kAA);
  for (int k = 0; k < 4; ++k) {
    // The fish look to the left: the tail is added on the side of larger x and the eye on the
    // other.
    cv::Point f(740 + k * 60, 620 + (k % 2) * 35);
    cv::ellipse(img, f, {22, 12}, 0, 0, 360, Rgb(250, 140, 30), cv::FILLED, kAA);
    Poly(img, {{f.x + 18, f.y}, {f.x + 34, f.y - 12}, {f.x + 34, f.y + 12}}, Rgb(250, 140, 30));
    cv::circle(img, {f.x - 10, f.y - 3}, 3, Rgb(20, 20, 20), cv::FILLED, kAA);
  }
  const cv::Scalar petals[] = {Rgb(250, 80, 120), Rgb(250, 250, 250), Rgb(250, 200, 40), Rgb(170, 90, 220)};
  // The order matters within a flower: stalk, then petals, then the centre that covers the place
  // where they meet. The four petal colours take turns, so each is used for four of the sixteen
  // flowers.
  for (int k = 0; k < 16; ++k) {
    cv::Point f(rng.uniform(40, 600), rng.uniform(560, 740));
    cv::line(img, f, {f.x, f.y + 26}, Rgb(40, 110, 40), 3, kAA);
    for (int p = 0; p < 5; ++p) {
      double a = p * 2 * CV_PI / 5;
      cv::circle(img, {f.x + int(11 * std::cos(a)), f.y + int(11 * std::sin(a))}, 8, petals[k % 4], cv::FILLED, kAA);
    }
    cv::circle(img, f, 6, Rgb(240, 180, 20), cv::FILLED, kAA);
  }
  cv::circle(img, {560, 640}, 36, Rgb(255, 255, 255), cv::FILLED, kAA);
  // 1.26 radians is close to a fifth of a turn, which spreads the five stars round the ball. k is
  // also passed as the star's own turn, so they do not all point the same way.
  for (int k = 0; k < 5; ++k)
    Star(img, {560 + int(20 * std::cos(k * 1.26)), 640 + int(20 * std::sin(k * 1.26))}, 11, Rgb(30, 30, 30), k);
  cv::ellipse(img, {960, 300}, {70, 60}, 0, 180, 360, Rgb(250, 60, 60), cv::FILLED, kAA);
  // Lower halves of small ellipses, 34 wide and 35 apart, form the scalloped hem just under the
  // canopy's flat edge.
  for (int k = 0; k < 4; ++k)
    cv::ellipse(img, {908 + k * 35, 300}, {17, 10}, 0, 0, 180, Rgb(250, 250, 250), cv::FILLED, kAA);
  cv::line(img, {960, 300}, {960, 390}, Rgb(60, 60, 60), 4, kAA);
  cv::ellipse(img, {948, 390}, {12, 12}, 0, 0, 180, Rgb(60, 60, 60), 4, kAA);
  // The last argument leans the words by 8 degrees anticlockwise.
  Text(img, "VEO VEO", {600, 210}, 1.6, Rgb(40, 60, 140), 3, 8);
  Frame(img, Rgb(40, 120, 60), 11, Rgb(250, 250, 210), 30, 8);
  return img;
}

// La vuelta al tablero: a track of numbered squares around islands in the sea.
cv::Mat Track() {
  cv::Mat img(kH, kW, CV_8UC3, Rgb(40, 110, 170));
  // The generator only places the waves, so the island, the track and the figures at sea stay
  // where they are when this seed changes.
  cv::RNG rng(404);
  for (int k = 0; k < 60; ++k) {
    cv::Point w(rng.uniform(30, kW - 30), rng.uniform(30, kH - 30));
    cv::ellipse(img, w, {18, 7}, 0, 200, 340, Rgb(140, 200, 240), 3, kAA);
  }
  Poly(img, {{300, 260}, {420, 200}, {600, 230}, {720, 320}, {690, 470}, {520, 540}, {350, 500}, {270, 380}},
       Rgb(230, 210, 150), Rgb(180, 150, 90));
  Poly(img, {{380, 300}, {480, 270}, {600, 300}, {640, 380}, {560, 450}, {420, 440}, {350, 370}}, Rgb(90, 170, 80));
  Poly(img, {{470, 400}, {510, 300}, {560, 400}}, Rgb(130, 110, 100), Rgb(80, 70, 60));
  Poly(img, {{495, 340}, {510, 300}, {525, 340}}, Rgb(250, 250, 250));
  // A lighthouse with stripes and a palm tree.
  for (int k = 0; k < 5; ++k)
    cv::rectangle(img, {640, 330 + k * 22}, {668, 352 + k * 22}, k % 2 ? Rgb(250, 250, 250) : Rgb(210, 40, 40),
                  cv::FILLED);
  Poly(img, {{634, 330}, {654, 300}, {674, 330}}, Rgb(60, 60, 60));
  cv::line(img, {380, 470}, {360, 390}, Rgb(120, 80, 40), 8, kAA);
  // Five half ellipses share one centre and are turned in steps of 72 degrees to make the palm's
  // crown. The extra 10 degrees keep them from lining up with the picture's axes.
  for (int k = 0; k < 5; ++k)
    cv::ellipse(img, {360, 390}, {46, 14}, k * 72 + 10, 0, 180, Rgb(30, 130, 50), cv::FILLED, kAA);
  // The track: 34 squares round the edge, numbered, in turning colours, with start and finish.
  const cv::Scalar colours[] = {Rgb(250, 200, 40), Rgb(240, 110, 50), Rgb(230, 60, 100),
                                Rgb(150, 80, 200), Rgb(60, 160, 220), Rgb(90, 190, 90)};
  std::vector<cv::Point> cells;
  // The cells are collected clockwise from the top left: 12 along the top, 7 down the right, 12
  // back along the bottom and 6 up the left, 37 together. The index is also the printed number, so
  // the order of these loops sets the direction of play.
  for (int x = 70; x <= 950; x += 80) cells.emplace_back(x, 70);
  for (int y = 150; y <= 630; y += 80) cells.emplace_back(950, y);
  for (int x = 950; x >= 70; x -= 80) cells.emplace_back(x, 710);
  for (int y = 620; y >= 150; y -= 80) cells.emplace_back(70, y);
  for (size_t i = 0; i < cells.size(); ++i) {
    cv::Point c = cells[i];
    cv::rectangle(img, {c.x - 36, c.y - 36}, {c.x + 36, c.y + 36}, colours[i % 6], cv::FILLED);
    cv::rectangle(img, {c.x - 36, c.y - 36}, {c.x + 36, c.y + 36}, Rgb(30, 30, 50), 3);
    // The first cell carries the word for the start instead of a 0, so the printed numbers run
    // from 1 to 36.
    if (i == 0) {
      Text(img, "SALIDA", c, 0.55, Rgb(30, 30, 50), 2);
    } else {
      // Two-digit numbers are set smaller to stay inside the cell's 72 pixels.
      Text(img, std::to_string(i), c, i < 10 ? 1.3 : 1.05, Rgb(30, 30, 50), 3);
    }
    // Cells 3, 8, 13 and so on up to 33 get a star. Its turn is the cell's index, so the stars
    // differ from one another.
    if (i % 5 == 3) Star(img, {c.x + 24, c.y - 24}, 10, Rgb(255, 255, 255), double(i));
  }
  // Each corner of the track unlike the others, so the board is never fitted the wrong way round.
  Star(img, {950, 70}, 30, Rgb(30, 30, 50), 0.3);
  cv::circle(img, {950, 710}, 26, Rgb(30, 30, 50), cv::FILLED, kAA);
  cv::circle(img, {962, 700}, 22, colours[(cells.size() / 2) % 6], cv::FILLED, kAA);  // a moon
  Poly(img, {{44, 736}, {70, 684}, {96, 736}}, Rgb(30, 30, 50));
  cv::rectangle(img, {40, 96}, {100, 104}, Rgb(30, 30, 50), cv::FILLED);
  // A ship, a compass rose and a round arrow for "once round".
  Poly(img, {{760, 560}, {880, 560}, {850, 600}, {790, 600}}, Rgb(120, 70, 40), Rgb(60, 30, 20));
  cv::line(img, {820, 560}, {820, 470}, Rgb(60, 30, 20), 4, kAA);
  Poly(img, {{824, 475}, {870, 540}, {824, 540}}, Rgb(250, 250, 240));
  cv::circle(img, {220, 600}, 44, Rgb(240, 240, 220), 3, kAA);
  for (int k = 0; k < 8; ++k) {
    // Starting a quarter turn back makes k = 0 point up. Even k are the four main points, 68 long,
    // and odd k the shorter ones between them, 38 long.
    double a = k * CV_PI / 4 - CV_PI / 2, r = k % 2 ? 38 : 68;
    // Gives a point at distance rr in the current direction, swung by da radians. Each ray is a
    // kite shape: the centre, a shoulder at -0.8, the tip and a shoulder at 0.8.
    auto at = [&](double rr, double da) {
      return cv::Point(220 + int(rr * std::cos(a + da)), 600 + int(rr * std::sin(a + da)));
    };
    Poly(img, {{220, 600}, at(14, -0.8), at(r, 0), at(14, 0.8)}, k % 2 ? Rgb(240, 240, 220) : Rgb(200, 60, 50),
         Rgb(60, 30, 20));
  }
  Text(img, "N", {220, 505}, 0.9, Rgb(255, 255, 255), 2);
  // The arc leaves a gap on the right between 320 and 30 degrees. It ends near (854, 205), and the
  // arrowhead below is set over that end.
  cv::ellipse(img, {800, 250}, {70, 70}, 0, 30, 320, Rgb(255, 255, 255), 8, kAA);
  Poly(img, {{860, 200}, {880, 250}, {830, 240}}, Rgb(255, 255, 255));
  // More to see at sea, each thing unlike the others: a treasure chest, rocks with a buoy, fish
  // and a whale.
  cv::rectangle(img, {160, 170}, {250, 230}, Rgb(150, 90, 30), cv::FILLED);
  cv::rectangle(img, {160, 170}, {250, 230}, Rgb(40, 20, 10), 4);
  cv::ellipse(img, {205, 170}, {45, 24}, 0, 180, 360, Rgb(170, 110, 40), cv::FILLED, kAA);
  cv::line(img, {160, 190}, {250, 190}, Rgb(40, 20, 10), 4);
  cv::rectangle(img, {196, 182}, {214, 204}, Rgb(250, 210, 40), cv::FILLED);
  for (int k = 0; k < 6; ++k) Star(img, {150 + k * 20, 250 + (k % 2) * 10}, 7, Rgb(250, 210, 40), k);
  Poly(img, {{400, 640}, {430, 580}, {470, 600}, {490, 650}}, Rgb(70, 70, 80), Rgb(20, 20, 30));
  Poly(img, {{460, 650}, {500, 610}, {540, 640}, {530, 660}}, Rgb(100, 100, 110), Rgb(20, 20, 30));
  cv::rectangle(img, {560, 600}, {580, 650}, Rgb(230, 40, 40), cv::FILLED);
  cv::rectangle(img, {560, 615}, {580, 630}, Rgb(255, 255, 255), cv::FILLED);
  cv::circle(img, {570, 596}, 7, Rgb(255, 230, 60), cv::FILLED, kAA);
  const cv::Scalar fish[] = {Rgb(250, 140, 30), Rgb(250, 250, 250), Rgb(240, 80, 150), Rgb(30, 30, 40)};
  const cv::Point shoal[] = {{640, 640}, {700, 610}, {300, 560}, {620, 180}, {880, 420}, {400, 200}};
  for (size_t k = 0; k < std::size(shoal); ++k) {
    const cv::Point f = shoal[k];
    // The direction of the tail alternates, with the eye on the opposite side: even fish look
    // right, odd ones left.
    const int dir = k % 2 ? 1 : -1;
    cv::ellipse(img, f, {20, 11}, 0, 0, 360, fish[k % 4], cv::FILLED, kAA);
    Poly(img, {{f.x + dir * 16, f.y}, {f.x + dir * 32, f.y - 12}, {f.x + dir * 32, f.y + 12}}, fish[k % 4]);
    // The fourth colour is nearly black, so the fish that uses it gets a white eye; a dark one
    // would not be seen.
    cv::circle(img, {f.x - dir * 10, f.y - 3}, 3, k % 4 == 3 ? Rgb(255, 255, 255) : Rgb(20, 20, 20), cv::FILLED, kAA);
  }
  cv::ellipse(img, {330, 150}, {60, 28}, 0, 0, 360, Rgb(60, 70, 110), cv::FILLED, kAA);
  Poly(img, {{385, 150}, {415, 125}, {410, 175}}, Rgb(60, 70, 110));
  cv::ellipse(img, {330, 162}, {48, 12}, 0, 0, 180, Rgb(220, 225, 240), cv::FILLED, kAA);
  cv::circle(img, {295, 145}, 5, Rgb(255, 255, 255), cv::FILLED, kAA);
  // Three lines from one point fan out to the left, straight up and to the right as the spout.
  for (int k = -1; k <= 1; ++k) cv::line(img, {300, 120}, {300 + k * 14, 96}, Rgb(200, 230, 255), 3, kAA);
  Text(img, "META", {540, 160}, 1.6, Rgb(255, 255, 255), 4);
  Frame(img, Rgb(20, 50, 90), 7, Rgb(250, 220, 120), 14, 3);
  return img;
}

// Posters drawn like the boards (the same stars, tiles, squares, flowers, letters and borders) and
// yet none of them: the tracker must see no board in them.
cv::Mat PosterNight() {
  cv::Mat img(kH, kW, CV_8UC3);
  VerticalGradient(img, Rgb(10, 20, 70), Rgb(60, 40, 120));
  // The seed differs from the castle's, so the sky holds the same kind of stars in another
  // arrangement. That is what makes the poster a hard case: similar details, different geometry.
  cv::RNG rng(505);
  for (int i = 0; i < 90; ++i)
    Star(img, {rng.uniform(30, kW - 30), rng.uniform(30, 420)}, rng.uniform(4.0, 14.0), Rgb(255, 240, 170),
         rng.uniform(0.0, 1.2));
  cv::circle(img, {180, 140}, 64, Rgb(250, 236, 180), cv::FILLED, kAA);
  Poly(img, {{0, 600}, {260, 470}, {520, 560}, {800, 450}, {1024, 540}, {1024, 768}, {0, 768}}, Rgb(40, 60, 50));
  // A striped tower like the track's lighthouse, but larger, in other colours and in another
  // place.
  for (int k = 0; k < 6; ++k)
    cv::rectangle(img, {620, 300 + k * 40}, {680, 340 + k * 40}, k % 2 ? Rgb(250, 250, 250) : Rgb(60, 90, 200),
                  cv::FILLED);
  Poly(img, {{610, 300}, {650, 240}, {690, 300}}, Rgb(170, 40, 60), Rgb(90, 20, 40));
  Text(img, "NOCHE DE JUEGOS", {512, 700}, 1.8, Rgb(255, 224, 120), 4, 0, cv::FONT_HERSHEY_TRIPLEX);
  Frame(img, Rgb(30, 60, 110), 16, Rgb(230, 190, 90), 24, 4);
  return img;
}

// The nearest relative of the syllable board: checked cloth and leaning coloured tiles, but with
// single letters, smaller checks of 48 pixels and no emblems.
cv::Mat PosterLetters() {
  cv::Mat img(kH, kW, CV_8UC3, Rgb(236, 244, 252));
  for (int y = 0; y < kH; y += 48)
    for (int x = (y / 48) % 2 * 48; x < kW; x += 96)
      cv::rectangle(img, {x, y}, {x + 47, y + 47}, Rgb(210, 226, 246), cv::FILLED);
  const char* letters[] = {"A", "E", "I", "O", "U", "R", "S", "T", "L", "N", "D", "C", "P", "M", "B", "G"};
  const cv::Scalar tiles[] = {Rgb(60, 90, 200), Rgb(200, 60, 120), Rgb(40, 150, 110), Rgb(250, 140, 30)};
  cv::RNG rng(606);
  for (int i = 0; i < 16; ++i) {
    // Sixteen letters in rows of six leave only four in the third row.
    cv::Point c(130 + (i % 6) * 150 + rng.uniform(-20, 20), 150 + (i / 6) * 210 + rng.uniform(-20, 20));
    double lean = rng.uniform(-35.0, 35.0);
    cv::RotatedRect r(c, cv::Size2f(100, 100), float(lean));
    cv::Point2f p[4];
    r.points(p);
    Poly(img, std::vector<cv::Point>(p, p + 4), tiles[i % 4], Rgb(30, 30, 60));
    // The sign is reversed for the same reason as on the syllable board: tile and text count their
    // angles in opposite directions.
    Text(img, letters[i], c, 2.2, Rgb(255, 255, 255), 5, -lean);
  }
  Text(img, "ABECEDARIO", {700, 690}, 1.6, Rgb(60, 40, 120), 3);
  Frame(img, Rgb(60, 90, 200), 12);
  return img;
}

// Repeats the meadow's flowers, clouds and house with other counts and places, for instance six
// petals per flower instead of five. The house is painted after the flowers and covers those that
// fall behind it.
cv::Mat PosterGarden() {
  cv::Mat img(kH, kW, CV_8UC3);
  VerticalGradient(img, Rgb(250, 210, 160), Rgb(255, 240, 210));
  cv::rectangle(img, {0, 300}, {kW, kH}, Rgb(90, 170, 90), cv::FILLED);
  cv::RNG rng(707);
  const cv::Scalar petals[] = {Rgb(250, 80, 120), Rgb(250, 250, 250), Rgb(250, 200, 40), Rgb(90, 120, 230)};
  for (int k = 0; k < 40; ++k) {
    cv::Point f(rng.uniform(30, kW - 30), rng.uniform(330, kH - 40));
    cv::line(img, f, {f.x, f.y + 30}, Rgb(40, 110, 40), 3, kAA);
    for (int p = 0; p < 6; ++p) {
      double a = p * CV_PI / 3;
      cv::circle(img, {f.x + int(12 * std::cos(a)), f.y + int(12 * std::sin(a))}, 8, petals[k % 4], cv::FILLED, kAA);
    }
    cv::circle(img, f, 6, Rgb(120, 60, 20), cv::FILLED, kAA);
  }
  for (auto c : {cv::Point(200, 110), cv::Point(620, 80), cv::Point(880, 170)})
    for (int k = 0; k < 3; ++k)
      cv::circle(img, {c.x + k * 42, c.y + (k % 2) * 14}, 38, Rgb(255, 255, 255), cv::FILLED, kAA);
  cv::rectangle(img, {700, 200}, {900, 360}, Rgb(200, 120, 80), cv::FILLED);
  Poly(img, {{680, 205}, {800, 120}, {920, 205}}, Rgb(60, 80, 160), Rgb(30, 40, 90));
  Text(img, "PRIMAVERA", {380, 250}, 1.7, Rgb(150, 40, 60), 3, -6);
  Frame(img, Rgb(150, 90, 40), 10, Rgb(255, 250, 220), 26, 6);
  return img;
}

// Takes the sea, the islands and the numbered squares of the track board, but lets the squares
// follow a wave across the picture instead of running round its edge.
cv::Mat PosterIslands() {
  cv::Mat img(kH, kW, CV_8UC3, Rgb(30, 130, 160));
  cv::RNG rng(808);
  for (int k = 0; k < 50; ++k)
    cv::ellipse(img, {rng.uniform(30, kW - 30), rng.uniform(30, kH - 30)}, {16, 6}, 0, 200, 340, Rgb(150, 210, 230), 3,
                kAA);
  for (cv::Point c : {cv::Point(260, 300), cv::Point(700, 460)}) {
    cv::ellipse(img, c, {170, 110}, 0, 0, 360, Rgb(230, 210, 150), cv::FILLED, kAA);
    cv::ellipse(img, c, {120, 70}, 0, 0, 360, Rgb(80, 160, 70), cv::FILLED, kAA);
  }
  const cv::Scalar colours[] = {Rgb(90, 190, 90), Rgb(60, 160, 220), Rgb(250, 200, 40), Rgb(230, 60, 100)};
  for (int i = 0; i < 16; ++i) {
    // The wave swings 120 pixels about y = 620. At i = 12 the sine is close to -1, which gives y =
    // 739; the square's half size of 24 still ends at 763, inside the picture.
    cv::Point c(120 + i * 52, 620 - int(120 * std::sin(i * 0.4)));
    cv::rectangle(img, {c.x - 24, c.y - 24}, {c.x + 24, c.y + 24}, colours[i % 4], cv::FILLED);
    cv::rectangle(img, {c.x - 24, c.y - 24}, {c.x + 24, c.y + 24}, Rgb(30, 30, 50), 2);
    // The numbers count down from 40 to 25, so they do not follow the order found on the track.
    Text(img, std::to_string(40 - i), c, 0.8, Rgb(30, 30, 50), 2);
  }
  Text(img, "ISLAS", {760, 140}, 2.2, Rgb(255, 255, 255), 5);
  Frame(img, Rgb(200, 150, 60), 9, Rgb(20, 50, 90), 18, 3);
  return img;
}

// The board as a phone sees it on the table: turned, tilted, under warm uneven light, slightly soft.
cv::Mat Photo(const cv::Mat& board, int seed) {
  cv::Mat frame(480, 640, CV_8UC3);
  for (int y = 0; y < frame.rows; ++y)
    for (int x = 0; x < frame.cols; ++x) {
      // The table is brightest in the top left, where the factor is 1, and falls along the
      // diagonal to about 0.75 at the bottom right. The colour is given directly as blue, green,
      // red: a brown.
      double shade = 0.75 + 0.25 * (1.0 - double(x + y) / (frame.cols + frame.rows));
      frame.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(58 * shade), uchar(92 * shade), uchar(136 * shade));
    }
  // The seed decides both the moved corners and the noise, so the same board and seed describe the
  // same picture.
  cv::RNG rng{uint64_t(seed)};
  std::vector<cv::Point2f> from{
      {0, 0}, {float(board.cols), 0}, {float(board.cols), float(board.rows)}, {0, float(board.rows)}};
  // The corners are listed in the same order as in from: top left, top right, bottom right, bottom
  // left. Changing one list alone would twist or mirror the board.
  std::vector<cv::Point2f> to{{150, 92}, {492, 70}, {530, 390}, {118, 372}};
  // The upper bounds are exclusive, so x moves by -10 to 9 and y by -8 to 7. The first corner's x,
  // for example, lands between 140 and 159, and the whole board stays inside the 640 by 480 frame.
  for (auto& p : to) p += cv::Point2f(float(rng.uniform(-10, 10)), float(rng.uniform(-8, 8)));
  cv::Mat h = cv::getPerspectiveTransform(from, to), warped, mask;
  cv::warpPerspective(board, warped, h, frame.size(), cv::INTER_AREA);
  // A white sheet of the board's size goes through the same transform to mark where the board
  // lies. Nearest-neighbour sampling keeps the mask at 0 or 255, so copyTo below takes either the
  // board or the table for a pixel.
  cv::warpPerspective(cv::Mat(board.size(), CV_8UC1, cv::Scalar(255)), mask, h, frame.size(), cv::INTER_NEAREST);
  // Lowers the contrast and lifts the black: 0 becomes 6 and 255 becomes about 223, as ink on
  // paper does not reach the full range in a photo.
  warped.convertTo(warped, -1, 0.85, 6);
  warped.copyTo(frame, mask);
  // The blur comes after the board is placed, so that the edge between board and table is softened
  // too, and before the noise, which would otherwise be smoothed away.
  cv::GaussianBlur(frame, frame, cv::Size(3, 3), 0.8);
  // Signed 16-bit values, because half of the noise is negative and an unsigned image would cut
  // that half off.
  cv::Mat noise(frame.size(), CV_16SC3);
  rng.fill(noise, cv::RNG::NORMAL, 0, 4);  // sensor noise, both ways
  // The two inputs differ in type, so the result type has to be named. Sums are clamped to 0 to
  // 255 instead of wrapping round.
  cv::add(frame, noise, frame, cv::noArray(), CV_8U);
  return frame;
}
}  // namespace

// Returns 2 for a wrong number of arguments, 1 as soon as a picture cannot be written, and 0
// otherwise; files written before a failure stay. The three directories must exist, since imwrite
// does not create them.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qb_board_images BOARDS_DIR TEST_IMAGES_DIR POSTERS_DIR\n");
    return 2;
  }
  // Pairs the name used in the file names with the function that draws the picture. The posters
  // further down use the same type.
  struct Board {
    const char* id;
    cv::Mat (*draw)();
  };
  const Board boards[] = {
      {"QVTABL0001", Castle}, {"QVTABL0002", Syllables}, {"QVTABL0003", Things}, {"QVTABL0004", Track}};
  // Seeds follow the order of the table, 1 for the first board to 4 for the last. Reordering the
  // boards, or inserting one before the end, therefore changes the photos of those that move.
  int seed = 1;
  for (auto& b : boards) {
    cv::Mat img = b.draw();
    std::string board = std::string(argv[1]) + "/" + b.id + ".png";
    std::string photo = std::string(argv[2]) + "/board_" + b.id + ".jpg";
    // The printed board is stored without loss, while the photo goes through JPEG and gains the
    // slight artefacts of a camera picture. The photo is made from the image in memory and not
    // from the file.
    if (!cv::imwrite(board, img, {cv::IMWRITE_PNG_COMPRESSION, 9}) ||
        !cv::imwrite(photo, Photo(img, seed++), {cv::IMWRITE_JPEG_QUALITY, 88})) {
      std::fprintf(stderr, "cannot write %s or %s\n", board.c_str(), photo.c_str());
      return 1;
    }
    std::printf("%s\n%s\n", board.c_str(), photo.c_str());
  }
  const Board posters[] = {
      {"night", PosterNight}, {"letters", PosterLetters}, {"garden", PosterGarden}, {"islands", PosterIslands}};
  for (auto& p : posters) {
    // Half size is plenty for a negative and keeps the repository small.
    cv::Mat img;
    // The empty size tells resize to use the two factors, which gives 512 by 384. Area averaging
    // keeps thin lines from breaking up when the picture is halved.
    cv::resize(p.draw(), img, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    std::string file = std::string(argv[3]) + "/poster_" + p.id + ".png";
    if (!cv::imwrite(file, img, {cv::IMWRITE_PNG_COMPRESSION, 9})) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    std::printf("%s\n", file.c_str());
  }
  return 0;
}
