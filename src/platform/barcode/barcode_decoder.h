#pragma once
// Barcode decoding over zxing-cpp. Frames are 32-bit pixels with bytes r, g, b, a in memory.
// Decode keeps no state between calls, so one decoder may serve several threads at once.
#include <cstdint>
#include <optional>
#include <string>

struct BarcodeDecodeOptions {
  bool qrOnly = false;       // first pass: only QR codes instead of every symbology zxing knows
  bool tryRotate = false;    // also try the image turned
  bool tryHarder = false;    // zxing's extra effort
  bool tryInverted = false;  // extra pass on the inverted image, for light-on-dark codes
  // Extra pass with the GlobalHistogram binarizer, which reads mid-grey modules (codes on grey paper
  // in dim light) that the default local-average binarizer misses. QR codes only: that is what the
  // boxes carry, and it keeps the pass cheap.
  bool histogramPass = false;
};

struct DecodedBarcode {
  std::string format;  // zxing's name: "QRCode", "EAN-13", ...
  std::string text;    // UTF-8
};

class BarcodeDecoder {
 public:
  explicit BarcodeDecoder(BarcodeDecodeOptions options = {}) : options_(options) {}
  const BarcodeDecodeOptions& Options() const { return options_; }

  // Nothing found is no error: the result is empty. Throws std::runtime_error when the decoder fails.
  std::optional<DecodedBarcode> Decode(const uint32_t* rgba, int width, int height) const;
  // The same on a grey image (one byte per pixel, `stride` bytes per row).
  std::optional<DecodedBarcode> DecodeGrey(const uint8_t* grey, int width, int height, int stride) const;

 private:
  BarcodeDecodeOptions options_;
};

// Luma of RGBA pixels into `grey` (width x height bytes).
void RgbaToGrey(const uint32_t* rgba, int width, int height, uint8_t* grey);
