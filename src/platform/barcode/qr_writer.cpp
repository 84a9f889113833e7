// Encodes text as a QR code with zxing's writer and copies the resulting bit matrix into a grey
// image. Both EncodeQR overloads end in ToGrey, which fixes the output at width x height bytes
// whatever size the matrix has.
#define ZX_USE_UTF8 1
#include "platform/barcode/qr_writer.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>

namespace {
std::vector<uint8_t> ToGrey(const ZXing::BitMatrix& m, int width, int height) {
  // Starts all light, so only dark cells are written and whatever the matrix does not cover stays
  // light.
  std::vector<uint8_t> out(size_t(width) * size_t(height), 255);
  // The writer fits the symbol into the asked size; a dimension it could not match exactly leaves light margins.
  for (int y = 0; y < std::min(height, m.height()); ++y)
    for (int x = 0; x < std::min(width, m.width()); ++x)
      if (m.get(x, y)) out[size_t(y) * width + x] = 0;
  return out;
}
}  // namespace

std::vector<uint8_t> EncodeQR(const std::string& text, int width, int height) {
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  return ToGrey(writer.encode(text, width, height), width, height);
}

std::vector<uint8_t> EncodeQR(const std::string& text, int width, int height, int margin, int eccLevel) {
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  writer.setMargin(margin);
  if (eccLevel >= 0) writer.setEccLevel(eccLevel);
  return ToGrey(writer.encode(text, width, height), width, height);
}
