#include "platform/ar/opencv/orb_image_matcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {
// A picture with fewer features than this cannot be told from the rest of the table.
constexpr int kMinReferenceFeatures = 100;
// Hamming distance (of 256 bits) under which a frame feature near its place counts as the same.
constexpr double kGuidedDistance = 64;

cv::Ptr<cv::ORB> MakeOrb(int features, int levels = 8) {
  // FAST threshold below the default: dimly lit boards still give corners.
  return cv::ORB::create(features, 1.2f, levels, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

double Cross(cv::Point2f o, cv::Point2f a, cv::Point2f b) {
  return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
}

double Length(cv::Point2f a, cv::Point2f b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

// An ORB descriptor (256 bits) as four words, for matching by popcount: OpenCV's brute-force
// matcher calls a traced function per pair, several times slower than the distance itself.
std::array<uint64_t, 4> Row(const cv::Mat& descriptors, int row) {
  std::array<uint64_t, 4> words;
  std::memcpy(words.data(), descriptors.ptr(row), sizeof words);
  return words;
}

// The nearest and second-nearest distance from `query` over `rows`, and the nearest's index.
// Plain pointers and builtins: the debug and sanitizer builds run this loop too, for every frame
// feature against every row, and there each std::array access is a call.
[[gnu::always_inline]] inline void NearestTwoOf(const std::array<uint64_t, 4>& query,
                                                const std::vector<std::array<uint64_t, 4>>& rows, int& first,
                                                int& second, int& nearest) {
  const uint64_t q0 = query[0], q1 = query[1], q2 = query[2], q3 = query[3];
  const uint64_t* row = rows.empty() ? nullptr : rows.front().data();
  const size_t count = rows.size();
  int a = 257, b = 257, at = -1;
  for (size_t r = 0; r < count; ++r, row += 4) {
    const int d = __builtin_popcountll(q0 ^ row[0]) + __builtin_popcountll(q1 ^ row[1]) +
                  __builtin_popcountll(q2 ^ row[2]) + __builtin_popcountll(q3 ^ row[3]);
    if (d >= b) continue;  // nearly always, so the branch is all but free
    if (d < a) {
      b = a;
      a = d;
      at = int(r);
    } else {
      b = d;
    }
  }
  first = a;
  second = b;
  nearest = at;
}

using NearestTwoFn = void (*)(const std::array<uint64_t, 4>&, const std::vector<std::array<uint64_t, 4>>&, int&, int&,
                              int&);

void NearestTwoPortable(const std::array<uint64_t, 4>& query, const std::vector<std::array<uint64_t, 4>>& rows,
                        int& first, int& second, int& nearest) {
  NearestTwoOf(query, rows, first, second, nearest);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The x86-64 baseline has no popcount instruction, and the library call in its place costs most
// of a frame: a copy built with the instruction, used where the processor has it.
[[gnu::target("popcnt")]] void NearestTwoPopcnt(const std::array<uint64_t, 4>& query,
                                                const std::vector<std::array<uint64_t, 4>>& rows, int& first,
                                                int& second, int& nearest) {
  NearestTwoOf(query, rows, first, second, nearest);
}

NearestTwoFn PickNearestTwo() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") ? NearestTwoPopcnt : NearestTwoPortable;
}
#else
NearestTwoFn PickNearestTwo() { return NearestTwoPortable; }
#endif
}  // namespace

std::unique_ptr<OrbImageMatcher> OrbImageMatcher::Make(const ReferenceImageLibrary& library,
                                                       const OrbTrackingOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<OrbImageMatcher>();
  };
  std::unique_ptr<OrbImageMatcher> m(new OrbImageMatcher);
  m->options_ = options;
  m->orb_ = MakeOrb(options.frameFeatures);
  struct Level {
    int width, features, pyramid;
    float squashX = 1, squashY = 1;
  };
  std::vector<Level> levels{{options.referenceWidth, options.referenceFeatures, 8}};
  if (options.smallReferenceWidth > 0) {
    const Level small{options.smallReferenceWidth, options.smallReferenceFeatures, options.smallReferenceLevels};
    levels.push_back(small);
    // A board far across the table is also seen at a slant: locally, squashed along one of its
    // axes, which ORB's descriptors do not allow for.
    if (options.slantedFeatures > 0)
      for (bool acrossX : {true, false}) {
        Level slanted = small;
        slanted.features = options.slantedFeatures;
        (acrossX ? slanted.squashX : slanted.squashY) = options.slantSquash;
        levels.push_back(slanted);
      }
  }
  m->scales_.resize(levels.size());
  for (const ReferenceImage& image : library.images) {
    cv::Mat original = cv::imread(image.path, cv::IMREAD_GRAYSCALE);
    if (original.empty()) return fail("cannot read the reference picture " + image.path);
    Reference r;
    r.name = image.name;
    for (size_t l = 0; l < levels.size(); ++l) {
      const double scale = double(levels[l].width) / original.cols;
      cv::Mat picture;
      cv::resize(original, picture, cv::Size(), scale * levels[l].squashX, scale * levels[l].squashY, cv::INTER_AREA);
      std::vector<cv::KeyPoint> keypoints;
      cv::Mat d;
      MakeOrb(levels[l].features, levels[l].pyramid)->detectAndCompute(picture, cv::noArray(), keypoints, d);
      if (l == 0) {
        if (int(keypoints.size()) < kMinReferenceFeatures)
          return fail("the reference picture " + image.path + " has too little detail to be tracked");
        const float w = float(options.referenceWidth), h = float(original.rows * scale);
        r.corners = {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(w, h), cv::Point2f(0, h)};
      }
      const cv::Point2f toReference(float(options.referenceWidth) / float(levels[l].width) / levels[l].squashX,
                                    float(options.referenceWidth) / float(levels[l].width) / levels[l].squashY);
      Scale& at = m->scales_[l];
      // A small picture's features show up in the frame at its finest levels only: those that see
      // a board no wider than the large scale's smallest (its width over the pyramid's reach).
      if (l > 0) at.frameOctaves = 3;
      at.firstRow.push_back(int(r.points.size()));
      for (auto& k : keypoints) r.points.emplace_back(k.pt.x * toReference.x, k.pt.y * toReference.y);
      for (int row = 0; row < d.rows; ++row) {
        at.rows.push_back(Row(d, row));
        at.image.push_back(int(m->references_.size()));
        at.row.push_back(row);
      }
      r.descriptors.push_back(d);
    }
    m->references_.push_back(std::move(r));
  }
  return m;
}

bool OrbImageMatcher::Plausible(const std::array<cv::Point2f, 4>& q, cv::Size frame) const {
  // Convex and turning the same way as the picture (a mirrored fit is a false one).
  for (int i = 0; i < 4; ++i)
    if (Cross(q[size_t(i)], q[size_t((i + 1) % 4)], q[size_t((i + 2) % 4)]) <= 0) return false;
  const double area = 0.5 * (Cross(q[0], q[1], q[2]) + Cross(q[0], q[2], q[3]));
  const double frameArea = double(frame.area());
  if (area < 0.004 * frameArea || area > 6 * frameArea) return false;
  // A printed picture seen at any sensible angle keeps opposite sides within a factor of four.
  double top = Length(q[0], q[1]), right = Length(q[1], q[2]), bottom = Length(q[2], q[3]), left = Length(q[3], q[0]);
  if (std::min({top, right, bottom, left}) < 12) return false;
  return std::max(top, bottom) < 4 * std::min(top, bottom) && std::max(left, right) < 4 * std::min(left, right);
}

std::vector<ImageSighting> OrbImageMatcher::Match(const cv::Mat& grey) {
  std::vector<ImageSighting> out;
  if (references_.empty() || grey.empty()) return out;
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  orb_->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
  if (keypoints.size() < size_t(options_.limitedInliers)) return out;
  // Per picture and frame feature, its closest distinctive match over the scales: a frame feature
  // counts once, however many scales it matched at.
  struct Match {
    int row = -1;
    float distance = 0;
  };
  std::vector<std::vector<Match>> best(references_.size(), std::vector<Match>(keypoints.size()));
  static const NearestTwoFn nearestTwo = PickNearestTwo();
  for (const Scale& scale : scales_) {
    if (scale.rows.empty()) continue;
    for (int q = 0; q < descriptors.rows; ++q) {
      if (keypoints[size_t(q)].octave >= scale.frameOctaves) continue;
      // The two nearest over every picture at this scale.
      int first = 0, second = 0, nearest = -1;
      nearestTwo(Row(descriptors, q), scale.rows, first, second, nearest);
      if (nearest < 0 || (second <= 256 && float(first) >= options_.ratio * float(second))) continue;
      const size_t image = size_t(scale.image[size_t(nearest)]);
      Match& m = best[image][size_t(q)];
      if (m.row >= 0 && m.distance <= float(first)) continue;
      m = {scale.firstRow[image] + scale.row[size_t(nearest)], float(first)};
    }
  }
  std::vector<std::vector<cv::Point2f>> from(references_.size()), to(references_.size());
  for (size_t i = 0; i < references_.size(); ++i)
    for (size_t q = 0; q < keypoints.size(); ++q)
      if (best[i][q].row >= 0) {
        from[i].push_back(references_[i].points[size_t(best[i][q].row)]);
        to[i].push_back(keypoints[q].pt);
      }
  for (size_t i = 0; i < references_.size(); ++i) {
    if (from[i].size() < size_t(options_.limitedInliers)) continue;
    std::vector<uchar> mask;
    cv::Mat h = cv::findHomography(from[i], to[i], cv::RANSAC, options_.reprojection, mask, 500, 0.995);
    if (h.empty()) continue;
    int inliers = cv::countNonZero(mask);
    if (inliers < options_.limitedInliers) continue;
    Refine(references_[i], keypoints, descriptors, h, inliers);
    std::vector<cv::Point2f> corners(references_[i].corners.begin(), references_[i].corners.end()), placed;
    cv::perspectiveTransform(corners, placed, h);
    std::array<cv::Point2f, 4> quad{placed[0], placed[1], placed[2], placed[3]};
    if (!Plausible(quad, grey.size())) continue;
    ImageSighting s;
    s.image = int(i);
    s.inliers = inliers;
    for (size_t k = 0; k < 4; ++k) s.corners[k] = Vec2{quad[k].x, quad[k].y};
    out.push_back(s);
  }
  return out;
}

void OrbImageMatcher::Refine(const Reference& reference, const std::vector<cv::KeyPoint>& keypoints,
                             const cv::Mat& descriptors, cv::Mat& h, int& inliers) const {
  // The ratio test keeps only distinctive matches, which may all lie in one part of the picture
  // (the bright part of a dimly lit one); a homography fitted there can be far off at the other
  // corners. Every frame feature close to where the first fit puts a like picture feature joins a
  // second fit, spread over the whole picture; these are nearly all right, so least median of
  // squares suits it.
  std::vector<cv::Point2f> projected;
  cv::perspectiveTransform(reference.points, projected, h);
  const float radius = float(options_.reprojection);
  std::vector<cv::Point2f> from, to;
  for (size_t q = 0; q < keypoints.size(); ++q) {
    const cv::Point2f at = keypoints[q].pt;
    int best = -1;
    double bestDistance = kGuidedDistance;
    for (size_t r = 0; r < projected.size(); ++r) {
      if (std::abs(projected[r].x - at.x) > radius || std::abs(projected[r].y - at.y) > radius) continue;
      const double d = cv::hal::normHamming(descriptors.ptr<uchar>(int(q)), reference.descriptors.ptr<uchar>(int(r)),
                                            descriptors.cols);
      if (d < bestDistance) {
        bestDistance = d;
        best = int(r);
      }
    }
    if (best < 0) continue;
    from.push_back(reference.points[size_t(best)]);
    to.push_back(at);
  }
  if (int(from.size()) <= inliers) return;
  std::vector<uchar> mask;
  cv::Mat refined = cv::findHomography(from, to, cv::LMEDS, 0, mask);
  const int refinedInliers = refined.empty() ? 0 : cv::countNonZero(mask);
  if (refinedInliers <= inliers) return;
  h = refined;
  inliers = refinedInliers;
}
