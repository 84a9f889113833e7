/*
 * Checks QR writing, barcode decoding and the conversion from RGBA to grey. Most decoder tests
 * draw a code with the project's own writer, paste it into a plain frame with Frame and read it
 * back; others use generated hard frames, a stored camera picture or an EAN-13 code from ZXing.
 * Tests of an optional pass decode the same pixels with the pass off and on, so that only the
 * option can explain the difference.
 */
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "platform/barcode/hard_frames.h"
#include "platform/barcode/zxing/zxing_barcodes.h"

namespace {
std::vector<uint8_t> EncodeQR(const std::string& text, int w, int h) { return ZXingBarcodes().EncodeQR(text, w, h); }

// A frame of `w` x `h` grey pixels with the QR code of `text` (size `side`) pasted at (x, y),
// dark modules at `dark` and paper at `light`.
std::vector<uint32_t> Frame(const std::string& text, int w, int h, int side, int x, int y, uint8_t dark = 0,
                            uint8_t light = 255) {
  auto code = EncodeQR(text, side, side);
  std::vector<uint32_t> f(size_t(w) * h);
  // The same value goes into red, green and blue, red in the lowest byte, with full alpha: 80
  // becomes 0xff505050.
  auto grey = [](uint8_t v) { return uint32_t(v) | uint32_t(v) << 8 | uint32_t(v) << 16 | 0xff000000u; };
  for (auto& p : f) p = grey(light);
  // Nothing is clipped, so the code must fit in the frame: side 300 at (170, 90) ends at 470 of
  // 640 and 390 of 480. A zero byte from the writer is a dark module.
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) f[size_t(y + j) * w + x + i] = grey(code[size_t(j) * side + i] ? light : dark);
  return f;
}
}  // namespace

TEST(QRWriter, FillsTheAskedSize) {
  // One byte per pixel, and the size need not be square: 100 x 50 gives 5000.
  EXPECT_EQ(EncodeQR("test", 100, 50).size(), 5000u);
  auto m = EncodeQR("QV24451MR3", 256, 256);
  ASSERT_EQ(m.size(), 256u * 256u);
  EXPECT_EQ(m[0], 255);  // quiet zone
  size_t dark = std::count(m.begin(), m.end(), 0);
  EXPECT_GT(dark, m.size() / 5);
  // 8000 letters are more than the largest QR code can hold.
  EXPECT_THROW(EncodeQR(std::string(8000, 'x'), 256, 256), std::invalid_argument);
}

TEST(ZXingDecoder, ReadsBackWhatTheWriterMade) {
  ZXingDecoder decoder;
  // The texts include one with letters outside ASCII and one of digits alone, which QR can store
  // in a denser mode.
  for (std::string text : {"QV24451MR3", "QVSITU0007", "¡Código con eñe!", "0123456789"}) {
    auto f = Frame(text, 640, 480, 300, 170, 90);
    auto r = decoder.Decode(f.data(), 640, 480);
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(r->text, text);
    EXPECT_EQ(r->format, "QRCode");
  }
  std::vector<uint32_t> blank(640 * 480, 0xff808080u);
  EXPECT_FALSE(decoder.Decode(blank.data(), 640, 480));
  // Missing pixels and a zero width give no result, just as a blank frame does.
  EXPECT_FALSE(decoder.Decode(nullptr, 640, 480));
  EXPECT_FALSE(decoder.Decode(blank.data(), 0, 480));
}

TEST(ZXingDecoder, HistogramPassReadsLowContrastGreyCodes) {
  // Mid-grey modules on grey paper: below the local-average binarizer's contrast floor.
  auto f = Frame("QV53189MR3", 640, 480, 280, 180, 100, 56, 80);
  // Modules at 56 and paper at 80 are only 24 levels apart. The same frame must fail here, or the
  // success below would say nothing about the pass.
  EXPECT_FALSE(ZXingDecoder(BarcodeDecodeOptions{}).Decode(f.data(), 640, 480));
  BarcodeDecodeOptions withPass;
  withPass.histogramPass = true;
  auto r = ZXingDecoder(withPass).Decode(f.data(), 640, 480);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "QV53189MR3");
}

TEST(ZXingDecoder, InvertedPassReadsLightOnDark) {
  // Swapping the two levels puts white modules on black paper.
  auto f = Frame("QV87784MR3", 640, 480, 300, 170, 90, 255, 0);
  EXPECT_FALSE(ZXingDecoder(BarcodeDecodeOptions{}).Decode(f.data(), 640, 480));
  BarcodeDecodeOptions inv;
  inv.tryInverted = true;
  auto r = ZXingDecoder(inv).Decode(f.data(), 640, 480);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "QV87784MR3");
}

TEST(ZXingDecoder, FirstPassStillReadsOtherSymbologies) {
  // The last digit is a check digit: 17 + 3 x 22 = 83, and 7 more makes 90. Another number here
  // needs its own.
  ZXing::BitMatrix bars =
      ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13).setMargin(20).encode("5901234123457", 400, 120);
  std::vector<uint8_t> grey(size_t(bars.width()) * bars.height());
  for (int y = 0; y < bars.height(); ++y)
    for (int x = 0; x < bars.width(); ++x) grey[size_t(y) * bars.width() + x] = bars.get(x, y) ? 0 : 255;
  // The last argument is the length of a row in bytes, equal to the width because the rows are
  // packed without gaps.
  auto r = ZXingDecoder().DecodeGrey(grey.data(), bars.width(), bars.height(), bars.width());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->format, "EAN-13");
  EXPECT_EQ(r->text, "5901234123457");
  BarcodeDecodeOptions qrOnly;
  qrOnly.qrOnly = true;
  EXPECT_FALSE(ZXingDecoder(qrOnly).DecodeGrey(grey.data(), bars.width(), bars.height(), bars.width()));
}

TEST(ZXingDecoder, SurvivesTheTiltedCardThatAbortsMicroQRDetection) {
  // zxing 1.4's Micro QR detector fails an assertion on this camera frame (a card holding
  // QVG9DUU3A5, too steeply tilted to read) and aborts the process.
  cv::Mat frame =
      cv::imread(std::string(QB_SOURCE_DIR) + "/tests/platform/barcode/images/tilted_card_micro_qr_abort.png",
                 cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(frame.empty());
  for (bool passes : {false, true}) {
    BarcodeDecodeOptions o;
    o.histogramPass = o.fixedThresholdPass = o.localContrastPass = o.sharpenedPass = o.regionPass = passes;
    // Rows of a cv::Mat may be padded, so the step is passed and not the column count.
    auto r = ZXingDecoder(o).DecodeGrey(frame.data, frame.cols, frame.rows, int(frame.step));
    // Reading nothing is accepted and so is the right text; only a wrong text fails, or a decode
    // that does not return.
    if (r) {
      EXPECT_EQ(r->text, "QVG9DUU3A5");
    }
  }
}

// Each extra pass reads a card that every other pass misses.
TEST(ZXingDecoder, EachBadLightPassReadsACardTheOthersMiss) {
  struct Case {
    const char* pass;
    HardKind kind;
    uint32_t seed;
    // Names the option to switch off, so one loop serves the five cases; two of them share
    // regionPass.
    bool BarcodeDecodeOptions::*flag;
  };
  const Case cases[] = {
      {"fixed threshold", HardKind::Tilted, 2048, &BarcodeDecodeOptions::fixedThresholdPass},
      {"local contrast", HardKind::LowContrast, 2001, &BarcodeDecodeOptions::localContrastPass},
      {"sharpened", HardKind::Blurred, 2149, &BarcodeDecodeOptions::sharpenedPass},
      {"region at twice the size", HardKind::Finger, 3013, &BarcodeDecodeOptions::regionPass},
      {"region deblurred", HardKind::Defocus, 3012, &BarcodeDecodeOptions::regionPass},
  };
  BarcodeDecodeOptions all;
  all.histogramPass = all.fixedThresholdPass = all.localContrastPass = all.sharpenedPass = all.regionPass = true;
  for (const Case& c : cases) {
    HardFrame f = MakeHardFrame(c.kind, c.seed);
    BarcodeDecodeOptions without = all;
    // Just one option differs between the two decoders, so a miss here and a read below show that
    // this pass is needed for the frame.
    without.*c.flag = false;
    EXPECT_FALSE(ZXingDecoder(without).Decode(f.rgba.data(), f.width, f.height)) << c.pass;
    auto r = ZXingDecoder(all).Decode(f.rgba.data(), f.width, f.height);
    ASSERT_TRUE(r) << c.pass;
    EXPECT_EQ(r->text, f.text) << c.pass;
  }
}

TEST(ZXingDecoder, TinyFramesSkipTheHalfSizePasses) {
  BarcodeDecodeOptions all;
  all.histogramPass = all.fixedThresholdPass = all.localContrastPass = all.sharpenedPass = all.regionPass = true;
  ZXingDecoder decoder(all);
  // Half of a side of 1 rounds down to 0, and half of 3 to 1, so a half-size copy would be empty
  // or a single pixel.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 40}, std::pair{40, 1}, std::pair{3, 3}}) {
    std::vector<uint8_t> grey(size_t(w) * h, 128);
    EXPECT_FALSE(decoder.DecodeGrey(grey.data(), w, h, w)) << w << "x" << h;
  }
}

TEST(RgbaToGrey, IsTheBt601LumaOfEveryPixelWhateverTheLength) {
  // Every red and green level, blue running the other way; then lengths around the 8-pixel steps.
  std::vector<uint32_t> all(256 * 256);
  // Alpha varies too, so a conversion that let it leak into the grey value would fail.
  for (size_t i = 0; i < all.size(); ++i)
    all[i] = uint32_t(i & 255) | uint32_t((i >> 8) & 255) << 8 | uint32_t(255 - (i & 255)) << 16 |
             uint32_t((i * 7) & 255) << 24;
  std::vector<uint8_t> grey(all.size());
  RgbaToGrey(all.data(), 256, 256, grey.data());
  for (size_t i = 0; i < all.size(); ++i) {
    const uint32_t p = all[i];
    // The weights add up to 1024, so the shift by 10 divides by their sum, and 512 rounds to the
    // nearest. Pure green gives 601 x 255 = 153255, which becomes 150 and not 149.
    const int want = (306 * int(p & 0xff) + 601 * int((p >> 8) & 0xff) + 117 * int((p >> 16) & 0xff) + 512) >> 10;
    ASSERT_EQ(grey[i], want) << "pixel " << i;
  }
  // 1 and 7 stay below one step of 8, 8 fills it exactly, and 9, 15 and 17 leave a remainder. The
  // extra element holding 42 shows a write past the end.
  for (int n : {1, 7, 8, 9, 15, 17}) {
    std::vector<uint8_t> part(size_t(n) + 1, 42);
    RgbaToGrey(all.data() + 1000, n, 1, part.data());
    for (int i = 0; i < n; ++i) EXPECT_EQ(part[size_t(i)], grey[size_t(1000 + i)]) << n;
    EXPECT_EQ(part[size_t(n)], 42) << "nothing written past the end";
  }
}
