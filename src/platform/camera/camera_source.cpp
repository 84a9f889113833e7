/*
 * Turns the text naming a camera into a CameraSource and gives such a source a display name.
 * ParseCameraSource tests for an index first, then a /dev/ path, then a file on disk, whose kind
 * follows from being a directory or from its extension.
 */
#include "platform/camera/camera_source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

bool IsCameraImageFile(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // Taking unsigned char matters: tolower is undefined for negative values, which bytes above 127
  // can be as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".webp" || ext == ".pgm" ||
         ext == ".ppm" || ext == ".tif" || ext == ".tiff";
}

std::string CameraSource::Name() const {
  // Index 2 without a path gives "Camera 2"; a device path is shown whole, a file by its last
  // component.
  if (kind == Kind::Device) return path.empty() ? "Camera " + std::to_string(deviceIndex) : path;
  return fs::path(path).filename().string();
}

bool ParseCameraSource(const std::string& deviceOrPath, CameraSource* out, std::string* error) {
  CameraSource s;
  if (deviceOrPath.empty() ||
      std::all_of(deviceOrPath.begin(), deviceOrPath.end(), [](unsigned char c) { return std::isdigit(c); })) {
    s.kind = CameraSource::Kind::Device;
    // Webcams are numbered from 0 and there are never many.
    if (deviceOrPath.size() > 4) {
      if (error) *error = "no such camera: " + deviceOrPath;
      return false;
    }
    // At most four digits get here, so stoi cannot overflow.
    s.deviceIndex = deviceOrPath.empty() ? 0 : std::stoi(deviceOrPath);
  } else if (deviceOrPath.rfind("/dev/", 0) == 0) {
    s.kind = CameraSource::Kind::Device;
    s.path = deviceOrPath;
  } else {
    std::error_code ec;
    auto st = fs::status(deviceOrPath, ec);
    if (ec || !fs::exists(st)) {
      if (error) *error = "no such camera file: " + deviceOrPath;
      return false;
    }
    // A file without a known picture extension counts as a video, its content unread.
    s.path = deviceOrPath;
    if (fs::is_directory(st))
      s.kind = CameraSource::Kind::Folder;
    else if (IsCameraImageFile(deviceOrPath))
      s.kind = CameraSource::Kind::Image;
    else
      s.kind = CameraSource::Kind::Video;
  }
  *out = s;
  return true;
}
