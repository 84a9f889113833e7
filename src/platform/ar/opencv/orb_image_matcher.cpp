#include "platform/ar/opencv/orb_image_matcher.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {
// A picture with fewer features than this cannot be told from the rest of the table.
constexpr int kMinReferenceFeatures = 100;
// Hamming distance (of 256 bits) under which a frame feature near its place counts as the same.
constexpr double kGuidedDistance = 64;

cv::Ptr<cv::ORB> MakeOrb(int features) {
  // FAST threshold below the default: dimly lit boards still give corners.
  return cv::ORB::create(features, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

double Cross(cv::Point2f o, cv::Point2f a, cv::Point2f b) {
  return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
}

double Length(cv::Point2f a, cv::Point2f b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }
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
  m->matcher_ = cv::DescriptorMatcher::create(cv::DescriptorMatcher::BRUTEFORCE_HAMMING);
  auto describe = MakeOrb(options.referenceFeatures);
  std::vector<cv::Mat> descriptors;
  for (const ReferenceImage& image : library.images) {
    cv::Mat picture = cv::imread(image.path, cv::IMREAD_GRAYSCALE);
    if (picture.empty()) return fail("cannot read the reference picture " + image.path);
    const double scale = double(options.referenceWidth) / picture.cols;
    cv::resize(picture, picture, cv::Size(), scale, scale, cv::INTER_AREA);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat d;
    describe->detectAndCompute(picture, cv::noArray(), keypoints, d);
    if (int(keypoints.size()) < kMinReferenceFeatures)
      return fail("the reference picture " + image.path + " has too little detail to be tracked");
    Reference r;
    r.name = image.name;
    for (auto& k : keypoints) r.points.push_back(k.pt);
    r.descriptors = d;
    const float w = float(picture.cols), h = float(picture.rows);
    r.corners = {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(w, h), cv::Point2f(0, h)};
    m->references_.push_back(std::move(r));
    descriptors.push_back(d);
  }
  if (!descriptors.empty()) {
    m->matcher_->add(descriptors);
    m->matcher_->train();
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
  std::vector<std::vector<cv::DMatch>> knn;
  matcher_->knnMatch(descriptors, knn, 2);

  std::vector<std::vector<cv::Point2f>> from(references_.size()), to(references_.size());
  for (auto& pair : knn) {
    if (pair.empty()) continue;
    if (pair.size() == 2 && pair[0].distance >= options_.ratio * pair[1].distance) continue;
    const auto& best = pair[0];
    from[size_t(best.imgIdx)].push_back(references_[size_t(best.imgIdx)].points[size_t(best.trainIdx)]);
    to[size_t(best.imgIdx)].push_back(keypoints[size_t(best.queryIdx)].pt);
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
