#define ZX_USE_UTF8 1
#include "platform/barcode/zxing/zxing_barcodes.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

std::optional<DecodedBarcode> Read(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
  ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return std::nullopt;
  return DecodedBarcode{ZXing::ToString(r.format()), r.text()};
}

}  // namespace

std::optional<DecodedBarcode> ZXingDecoder::Decode(const uint32_t* rgba, int width, int height) const {
  if (!rgba || width <= 0 || height <= 0) return std::nullopt;
  // Converting once is cheaper than letting every pass convert RGBX itself.
  std::vector<uint8_t> grey(size_t(width) * size_t(height));
  RgbaToGrey(rgba, width, height, grey.data());
  return DecodeGrey(grey.data(), width, height, width);
}

std::optional<DecodedBarcode> ZXingDecoder::DecodeGrey(const uint8_t* grey, int width, int height, int stride) const {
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
      if (options_.tryHarder) histogram.setFormats(hints.formats());
      if (auto r = Read(view, histogram)) return r;
    }

    if (options_.tryInverted) {
      std::vector<uint8_t> inverted(size_t(width) * size_t(height));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) inverted[size_t(y) * width + x] = uint8_t(255 - grey[size_t(y) * stride + x]);
      ZXing::ImageView inv(inverted.data(), width, height, ZXing::ImageFormat::Lum, width);
      if (auto r = Read(inv, hints)) return r;
    }
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("zxing: ") + e.what());
  }
}

namespace {
std::vector<uint8_t> ToGrey(const ZXing::BitMatrix& m, int width, int height) {
  std::vector<uint8_t> out(size_t(width) * size_t(height), 255);
  // The writer fits the symbol into the asked size; a dimension it could not match exactly leaves light margins.
  for (int y = 0; y < std::min(height, m.height()); ++y)
    for (int x = 0; x < std::min(width, m.width()); ++x)
      if (m.get(x, y)) out[size_t(y) * width + x] = 0;
  return out;
}
}  // namespace

std::vector<uint8_t> ZXingBarcodes::EncodeQR(const std::string& text, int width, int height, int margin,
                                             int eccLevel) {
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  if (margin >= 0) writer.setMargin(margin);
  if (eccLevel >= 0) writer.setEccLevel(eccLevel);
  return ToGrey(writer.encode(text, width, height), width, height);
}
