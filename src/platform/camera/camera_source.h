#pragma once
// Which camera the app uses: a webcam (by index or device path), or a file that plays as the
// camera (an image, a folder of images, a video).
#include <string>

struct CameraSource {
  enum class Kind { Device, Image, Folder, Video };
  Kind kind = Kind::Device;
  std::string path;     // device path ("/dev/video0") or file path; empty for a device index
  int deviceIndex = 0;  // used when kind is Device and path is empty
  std::string Name() const;
};

// "" or a number picks a webcam by index, "/dev/video*" by path; anything else must be an existing
// image, folder of images or video file. False, with a reason in `error`, otherwise.
bool ParseCameraSource(const std::string& deviceOrPath, CameraSource* out, std::string* error);

// By its extension: a picture a file camera shows (PNG, JPEG, BMP, WebP, PGM, PPM, TIFF).
bool IsCameraImageFile(const std::string& path);
