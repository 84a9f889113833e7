#pragma once
// A texture widget: RGBA pixels (one byte each; alpha ignored when `opaque`) shown through a
// texture-coordinate rectangle, turned and scaled by the object's local rotation and scale.
// Camera previews and videos write their frames here; `version` tells the renderer to upload.
#include <cstdint>
#include <vector>

#include "toolkit/widget.h"

class Image : public Widget {
 public:
  Rect uvRect{0, 0, 1, 1};
  bool opaque = true;

  void SetPixels(int width, int height, const uint8_t* rgba);
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Direct access for writers that fill the buffer in place; call Touch() after writing.
  std::vector<uint8_t>& MutablePixels(int width, int height);
  void Touch() { ++version_; }
  void Clear();

  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  int TextureWidth() const { return width_; }
  int TextureHeight() const { return height_; }
  uint64_t Version() const { return version_; }
  bool HasTexture() const { return width_ > 0 && height_ > 0; }

  static void Describe(TypeBuilder<Image>& t);

 private:
  std::vector<uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  uint64_t version_ = 0;
};
