#pragma once
// Barcode decoding and QR encoding (ISO/IEC 18004). Frames are 32-bit pixels with bytes r, g, b, a
// in memory. Reached through Service<IBarcodes>.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct BarcodeDecodeOptions {
  bool qrOnly = false;       // first pass: only QR codes instead of every symbology the decoder reads safely
  bool tryRotate = false;    // also try the image turned
  bool tryHarder = false;    // the decoder's extra effort
  bool tryInverted = false;  // extra pass on the inverted image, for light-on-dark codes
  // Extra passes for cards the camera sees badly, each run only when the ones before found nothing
  // (a frame read at once costs nothing more), in this order. QR codes only: that is what the boxes
  // carry, and it keeps the passes cheap.
  // A global-histogram binarizer: mid-grey modules (grey paper in dim light) that the default
  // local-average binarizer misses.
  bool histogramPass = false;
  // A fixed mid-grey threshold: small or steeply tilted modules that local averaging smears together.
  bool fixedThresholdPass = false;
  // The frame at half size against its local mean, with no contrast floor: dim and faded cards.
  bool localContrastPass = false;
  // The frame at half size, sharpened: defocused and motion-blurred cards.
  bool sharpenedPass = false;
  // Where the passes before saw finder-like squares but read nothing: that part of the frame at
  // twice its size (bent cards, a finger over a corner), then deblurred (out-of-focus cards).
  bool regionPass = false;
};

struct DecodedBarcode {
  std::string format;  // the decoder's name: "QRCode", "EAN-13", ...
  std::string text;    // UTF-8
};

// Keeps no state between calls, so one decoder may serve several threads at once.
class IBarcodeDecoder {
 public:
  virtual ~IBarcodeDecoder() = default;
  virtual const BarcodeDecodeOptions& Options() const = 0;
  // Nothing found is no error: the result is empty. Throws std::runtime_error when the decoder fails.
  virtual std::optional<DecodedBarcode> Decode(const uint32_t* rgba, int width, int height) const = 0;
  // The same on a grey image (one byte per pixel, `stride` bytes per row).
  virtual std::optional<DecodedBarcode> DecodeGrey(const uint8_t* grey, int width, int height, int stride) const = 0;
};

class IBarcodes {
 public:
  static constexpr const char* kServiceName = "IBarcodes";
  virtual ~IBarcodes() = default;

  virtual std::unique_ptr<IBarcodeDecoder> MakeDecoder(const BarcodeDecodeOptions& options) = 0;
  // width x height grey modules, row by row: 0 dark, 255 light, with a quiet zone of `margin` modules
  // (-1: the encoder's default) and error correction level 0 to 8 (-1: default). Throws
  // std::invalid_argument when the text does not fit a QR code.
  virtual std::vector<uint8_t> EncodeQR(const std::string& text, int width, int height, int margin = -1,
                                        int eccLevel = -1) = 0;
};

// Luma of RGBA pixels into `grey` (width x height bytes).
void RgbaToGrey(const uint32_t* rgba, int width, int height, uint8_t* grey);
