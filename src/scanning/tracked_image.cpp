/*
 * Converts a tracker pose from camera-frame pixels into the parent's centred pixels and rebuilds
 * the outline mesh from the four corners on each Apply.
 */
#include "scanning/tracked_image.h"

#include <cmath>

#include "engine/object.h"
#include "toolkit/mesh.h"

namespace {
constexpr float kOutlineWidth = 6;
const Color kTracking{0.26f, 0.85f, 0.36f, 1};
const Color kLimited{1.0f, 0.75f, 0.2f, 0.8f};
}  // namespace

void TrackedImage::Describe(TypeBuilder<TrackedImage>& t) {
  t.Field("referenceImageName", &TrackedImage::referenceImageName).Property("trackingState", [](const TrackedImage& i) {
    return std::string(ToString(i.trackingState));
  });
}

void TrackedImage::Apply(const TrackedImagePose& pose, Vec2 area) {
  referenceImageName = pose.referenceName;
  trackingState = pose.trackingState;
  trackableId = pose.trackableId;
  // A pose without a frame size is read as already in the area's pixels: the scaling cancels out
  // and only the shift to the centre remains.
  const float w = pose.frameWidth > 0 ? float(pose.frameWidth) : area.x;
  const float h = pose.frameHeight > 0 ? float(pose.frameHeight) : area.y;
  // With a frame 1280 wide and an area 640 wide, x = 960 gives (0.75 - 0.5) * 640 = 160, right of
  // the centre.
  for (size_t i = 0; i < 4; ++i)
    corners[i] = {(pose.corners[i].x / w - 0.5f) * area.x, (pose.corners[i].y / h - 0.5f) * area.y};

  Mesh* mesh = object().GetComponent<Mesh>();
  if (!mesh) return;
  // Emptied before the state is checked, so an image in state None keeps no old outline.
  mesh->vertices.clear();
  mesh->indices.clear();
  if (trackingState == TrackingState::None) return;
  const Color colour = trackingState == TrackingState::Tracking ? kTracking : kLimited;
  // Each edge a band of two triangles along it.
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 a = corners[i], b = corners[(i + 1) % 4];
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    // Two corners on the same spot have no direction, and the division below would be by zero.
    if (length <= 0) continue;
    // The edge's normal at half the outline width: for dx = 100, dy = 0 it is (0, 3), so the band
    // reaches 3 to each side.
    const float nx = -dy / length * kOutlineWidth / 2, ny = dx / length * kOutlineWidth / 2;
    const int first = int(mesh->vertices.size());
    for (Vec2 p :
         {Vec2{a.x + nx, a.y + ny}, Vec2{b.x + nx, b.y + ny}, Vec2{b.x - nx, b.y - ny}, Vec2{a.x - nx, a.y - ny}})
      mesh->vertices.push_back({p, colour, {}});
    for (int k : {0, 1, 2, 0, 2, 3}) mesh->indices.push_back(first + k);
  }
}
