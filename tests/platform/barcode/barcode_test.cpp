#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/barcode/zxing/zxing_barcodes.h"

namespace {
std::vector<uint8_t> EncodeQR(const std::string& text, int w, int h) { return ZXingBarcodes().EncodeQR(text, w, h); }

// A frame of `w` x `h` grey pixels with the QR code of `text` (size `side`) pasted at (x, y),
// dark modules at `dark` and paper at `light`.
std::vector<uint32_t> Frame(const std::string& text, int w, int h, int side, int x, int y, uint8_t dark = 0,
                            uint8_t light = 255) {
  auto code = EncodeQR(text, side, side);
  std::vector<uint32_t> f(size_t(w) * h);
  auto grey = [](uint8_t v) { return uint32_t(v) | uint32_t(v) << 8 | uint32_t(v) << 16 | 0xff000000u; };
  for (auto& p : f) p = grey(light);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) f[size_t(y + j) * w + x + i] = grey(code[size_t(j) * side + i] ? light : dark);
  return f;
}
}  // namespace

TEST(QRWriter, FillsTheAskedSize) {
  EXPECT_EQ(EncodeQR("test", 100, 50).size(), 5000u);
  auto m = EncodeQR("QV24451MR3", 256, 256);
  ASSERT_EQ(m.size(), 256u * 256u);
  EXPECT_EQ(m[0], 255);  // quiet zone
  size_t dark = std::count(m.begin(), m.end(), 0);
  EXPECT_GT(dark, m.size() / 5);
  EXPECT_THROW(EncodeQR(std::string(8000, 'x'), 256, 256), std::invalid_argument);
}

TEST(ZXingDecoder, ReadsBackWhatTheWriterMade) {
  ZXingDecoder decoder;
  for (std::string text : {"QV24451MR3", "QVSITU0007", "¡Código con eñe!", "0123456789"}) {
    auto f = Frame(text, 640, 480, 300, 170, 90);
    auto r = decoder.Decode(f.data(), 640, 480);
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(r->text, text);
    EXPECT_EQ(r->format, "QRCode");
  }
  std::vector<uint32_t> blank(640 * 480, 0xff808080u);
  EXPECT_FALSE(decoder.Decode(blank.data(), 640, 480));
  EXPECT_FALSE(decoder.Decode(nullptr, 640, 480));
  EXPECT_FALSE(decoder.Decode(blank.data(), 0, 480));
}

TEST(ZXingDecoder, HistogramPassReadsLowContrastGreyCodes) {
  // Mid-grey modules on grey paper: below the local-average binarizer's contrast floor.
  auto f = Frame("QV53189MR3", 640, 480, 280, 180, 100, 56, 80);
  EXPECT_FALSE(ZXingDecoder(BarcodeDecodeOptions{}).Decode(f.data(), 640, 480));
  BarcodeDecodeOptions withPass;
  withPass.histogramPass = true;
  auto r = ZXingDecoder(withPass).Decode(f.data(), 640, 480);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "QV53189MR3");
}

TEST(ZXingDecoder, InvertedPassReadsLightOnDark) {
  auto f = Frame("QV87784MR3", 640, 480, 300, 170, 90, 255, 0);
  EXPECT_FALSE(ZXingDecoder(BarcodeDecodeOptions{}).Decode(f.data(), 640, 480));
  BarcodeDecodeOptions inv;
  inv.tryInverted = true;
  auto r = ZXingDecoder(inv).Decode(f.data(), 640, 480);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "QV87784MR3");
}
