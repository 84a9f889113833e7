// Finds one barcode in a frame with zxing. Decode turns RGBA into grey and hands it to DecodeGrey,
// which tries the plain image, then a global histogram, then the inverted image, and returns at
// the first hit, so an easy frame costs one pass. ZX_USE_UTF8 has to be defined before the ZXing
// include, since it makes text() give a UTF-8 std::string.
#define ZX_USE_UTF8 1
#include "platform/barcode/barcode_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <stdexcept>
#include <vector>

namespace {

std::optional<DecodedBarcode> Read(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
  ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return std::nullopt;
  return DecodedBarcode{ZXing::ToString(r.format()), r.text()};
}

}  // namespace

void RgbaToGrey(const uint32_t* rgba, int width, int height, uint8_t* grey) {
  const size_t n = size_t(width) * size_t(height);
  const auto* bytes = reinterpret_cast<const uint8_t*>(rgba);
  for (size_t i = 0; i < n; ++i) {
    // The weights add up to 1024, so the shift by 10 divides by their sum and white stays 255; the
    // 512 rounds to nearest. Pure red gives (78030 + 512) >> 10 = 76.
    const uint8_t* p = bytes + 4 * i;
    // Integer BT.601 weights, the same zxing uses for its own RGB conversion.
    grey[i] = uint8_t((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10);
  }
}

std::optional<DecodedBarcode> BarcodeDecoder::Decode(const uint32_t* rgba, int width, int height) const {
  if (!rgba || width <= 0 || height <= 0) return std::nullopt;
  // Converting once is cheaper than letting every pass convert RGBX itself.
  std::vector<uint8_t> grey(size_t(width) * size_t(height));
  RgbaToGrey(rgba, width, height, grey.data());
  return DecodeGrey(grey.data(), width, height, width);
}

std::optional<DecodedBarcode> BarcodeDecoder::DecodeGrey(const uint8_t* grey, int width, int height, int stride) const {
  if (!grey || width <= 0 || height <= 0) return std::nullopt;
  try {
    ZXing::DecodeHints hints;
    hints.setTryHarder(options_.tryHarder).setTryRotate(options_.tryRotate).setTryDownscale(true);
    if (options_.qrOnly) hints.setFormats(ZXing::BarcodeFormat::QRCode);
    ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, stride);
    if (auto r = Read(view, hints)) return r;

    ZXing::DecodeHints histogram = hints;
    histogram.setFormats(ZXing::BarcodeFormat::QRCode).setBinarizer(ZXing::Binarizer::GlobalHistogram);
    if (options_.histogramPass || options_.tryHarder) {
      // tryHarder runs this pass even without histogramPass, and widens it from QR codes to the
      // formats of the first pass.
      if (options_.tryHarder) histogram.setFormats(hints.formats());
      if (auto r = Read(view, histogram)) return r;
    }

    if (options_.tryInverted) {
      // The copy is packed without row padding, hence its stride of width. With width 3 and stride
      // 4, pixel (1, 2) is read at 9 and written at 7.
      std::vector<uint8_t> inverted(size_t(width) * size_t(height));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) inverted[size_t(y) * width + x] = uint8_t(255 - grey[size_t(y) * stride + x]);
      ZXing::ImageView inv(inverted.data(), width, height, ZXing::ImageFormat::Lum, width);
      if (auto r = Read(inv, hints)) return r;
    }
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // bad_alloc is a std::exception too, so this handler must stay first or running out of memory
    // would be reported as a zxing failure.
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("zxing: ") + e.what());
  }
}
