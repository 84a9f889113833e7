#pragma once
// A texture widget: RGBA pixels (one byte each; alpha ignored when `opaque`) shown through a
// texture-coordinate rectangle, turned and scaled by the object's local rotation and scale.
// Camera previews and videos write their frames here; `version` tells the renderer to upload.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "toolkit/widget.h"

class Image : public Widget {
 public:
  Rect uvRect{0, 0, 1, 1};
  bool opaque = true;

  void SetPixels(int width, int height, const uint8_t* rgba);
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Shows pixels kept by someone else without copying them (a camera frame): `owner` keeps the
  // width x height RGBA bytes at `rgba` alive and unchanged for as long as the image shows them.
  void SharePixels(int width, int height, std::shared_ptr<const void> owner, const uint8_t* rgba);
  // The image's own buffer, for writers that fill it in place; call Touch() after writing.
  std::vector<uint8_t>& MutablePixels(int width, int height);
  void Touch() { ++version_; }
  void Clear();

  std::span<const uint8_t> Pixels() const;
  int TextureWidth() const { return width_; }
  int TextureHeight() const { return height_; }
  uint64_t Version() const { return version_; }
  bool HasTexture() const { return width_ > 0 && height_ > 0; }

  static void Describe(TypeBuilder<Image>& t);

 private:
  std::vector<uint8_t> pixels_;
  std::shared_ptr<const void> sharedOwner_;  // set while shared pixels are shown
  const uint8_t* shared_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  uint64_t version_ = 0;
};
