#pragma once
// Options shared by the camera source, the QR reader and its decoder.
#include <cstdint>

enum class FilterMode { Point, Bilinear, Trilinear };

class DeviceCameraOptions {
 public:
  DeviceCameraOptions(int32_t width, int32_t height, FilterMode filterMode)
      : WebcamTextureRequestedWidth(width), WebcamTextureRequestedHeight(height), WebcamTextureFilterMode(filterMode) {}
  // The options every default reader, camera and decoder is made with.
  static DeviceCameraOptions Default() { return DeviceCameraOptions(512, 512, FilterMode::Trilinear); }

  int32_t WebcamTextureRequestedWidth;
  int32_t WebcamTextureRequestedHeight;
  FilterMode WebcamTextureFilterMode;
  bool ParserAutoRotate = false;
  bool ParserTryInverted = false;
  bool ParserTryHarder = false;
  bool ScannerBackgroundThread = true;
  int32_t ScannerDelayFrameMin = 3;
  float ScannerDecodeInterval = 0.1f;
};
