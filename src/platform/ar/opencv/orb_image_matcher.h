#pragma once
// Finds printed reference pictures in camera frames with OpenCV: ORB features of each picture
// matched against the frame's (ratio test across all pictures at once, so a feature two pictures
// share counts for neither), and a RANSAC homography that places the picture in the frame.
#include <array>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <string>
#include <vector>

#include "platform/ar/image_tracking.h"

struct OrbTrackingOptions {
  // Pictures are described at this width, at every scale of ORB's pyramid: boards from about 160 to
  // 640 pixels wide in a 640 x 480 frame.
  int referenceWidth = 480;
  // And once more at this width, with its own features: ORB's pyramid gives the large picture only
  // a few dozen features at the scale of a board across the table (120-160 pixels wide), too few to
  // place it. Each scale has its own ratio test, as a feature and its copy at the other scale would
  // otherwise count against each other. 0: one scale only.
  int smallReferenceWidth = 180;
  int smallReferenceFeatures = 400;
  int smallReferenceLevels = 4;
  int slantedFeatures = 250;  // per slanted view of the small scale; 0: none
  float slantSquash = 0.75f;  // about 40 degrees
  // Features per picture and per frame. Brute-force matching dominates the cost (all pictures'
  // features against the frame's), so these keep a frame near 15 ms on one core.
  int referenceFeatures = 300;
  int frameFeatures = 1000;
  float ratio = 0.75f;        // best match against the second best, over all pictures
  int limitedInliers = 10;    // fewer homography inliers: not seen at all
  int trackingInliers = 20;   // this many (and a sane shape): tracking; between the two: limited
  int lostFrames = 5;         // matched frames without a sighting before an image is removed
  double reprojection = 5.0;  // RANSAC inlier distance, frame pixels
};

// One reference picture found in one frame.
struct ImageSighting {
  int image = -1;  // index in the library
  int inliers = 0;
  std::array<Vec2, 4> corners{};  // in the frame: top-left, top-right, bottom-right, bottom-left
};

// Finds the library's pictures in grey frames. Not thread-safe: one per thread.
class OrbImageMatcher {
 public:
  // Null, with the reason in `error`, when a picture cannot be read or has too little detail.
  static std::unique_ptr<OrbImageMatcher> Make(const ReferenceImageLibrary& library, const OrbTrackingOptions& options,
                                               std::string* error);
  // Every picture whose homography has at least `limitedInliers` inliers and a plausible shape.
  std::vector<ImageSighting> Match(const cv::Mat& grey);
  const std::string& Name(int image) const { return references_[size_t(image)].name; }
  int Count() const { return int(references_.size()); }
  const OrbTrackingOptions& Options() const { return options_; }

 private:
  struct Reference {
    std::string name;
    std::vector<cv::Point2f> points;  // keypoint positions of both scales, in picture pixels at referenceWidth
    cv::Mat descriptors;              // one row per point
    std::array<cv::Point2f, 4> corners;
  };
  // The pictures' features at one scale: their descriptors one after another, each row's picture,
  // and where each picture's rows begin in its Reference.
  struct Scale {
    std::vector<std::array<uint64_t, 4>> rows;
    std::vector<int> image, row;
    std::vector<int> firstRow;  // per picture
    int frameOctaves = 99;      // frame features of pyramid levels below this one are matched against it
  };
  OrbImageMatcher() = default;
  bool Plausible(const std::array<cv::Point2f, 4>& quad, cv::Size frame) const;
  // Fits `h` again to every frame feature found where it puts a like picture feature.
  void Refine(const Reference& reference, const std::vector<cv::KeyPoint>& keypoints, const cv::Mat& descriptors,
              cv::Mat& h, int& inliers) const;

  OrbTrackingOptions options_;
  cv::Ptr<cv::ORB> orb_;
  std::vector<Scale> scales_;
  std::vector<Reference> references_;
};
