/*
 * Holds an image's pixels either in its own buffer or as a borrowed pointer kept alive by an
 * owner. A non-null shared_ marks the borrowed state and wins in Pixels, so taking own pixels has
 * to clear it. The version is raised last, once size and pixels agree.
 */
#include "toolkit/image.h"

#include <cstring>

void Image::SetPixels(int width, int height, const uint8_t* rgba) {
  auto& buffer = MutablePixels(width, height);
  // The buffer's size decides how much is read, so `rgba` must hold width x height x 4 bytes: 16
  // for a 2 x 2 image.
  std::memcpy(buffer.data(), rgba, buffer.size());
  Touch();
}

void Image::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  sharedOwner_.reset();
  shared_ = nullptr;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  // A vector of another length is cut or padded with zeros, so the buffer always fits the stated
  // size.
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  Touch();
}

void Image::SharePixels(int width, int height, std::shared_ptr<const void> owner, const uint8_t* rgba) {
  if (!owner || !rgba) {
    Clear();
    return;
  }
  sharedOwner_ = std::move(owner);
  shared_ = rgba;
  width_ = width;
  height_ = height;
  pixels_.clear();
  Touch();
}

std::vector<uint8_t>& Image::MutablePixels(int width, int height) {
  sharedOwner_.reset();
  shared_ = nullptr;
  width_ = width;
  height_ = height;
  // Widening the first factor makes the whole product size_t instead of int.
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  return pixels_;
}

std::span<const uint8_t> Image::Pixels() const {
  if (shared_) return {shared_, static_cast<size_t>(width_) * height_ * 4};
  return pixels_;
}

void Image::Clear() {
  sharedOwner_.reset();
  shared_ = nullptr;
  pixels_.clear();
  width_ = height_ = 0;
  Touch();
}

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("uvRect", &Image::uvRect).Field("opaque", &Image::opaque);
  t.Property("textureWidth", &Image::TextureWidth).Property("textureHeight", &Image::TextureHeight);
}
