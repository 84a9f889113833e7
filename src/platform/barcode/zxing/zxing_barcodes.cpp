#define ZX_USE_UTF8 1
#include "platform/barcode/zxing/zxing_barcodes.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Every symbology but Micro QR: zxing 1.4's Micro QR detector trips an assertion, which aborts the
// process, on some frames of tilted cards (tests/platform/barcode/images). The boxes carry QR codes.
const ZXing::BarcodeFormats kEveryFormat = ZXing::BarcodeFormat::LinearCodes | ZXing::BarcodeFormat::Aztec |
                                           ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::MaxiCode |
                                           ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::QRCode;

std::optional<DecodedBarcode> Read(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
  ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return std::nullopt;
  return DecodedBarcode{ZXing::ToString(r.format()), r.text()};
}

std::optional<DecodedBarcode> Read(const cv::Mat& grey, const ZXing::DecodeHints& hints) {
  return Read(ZXing::ImageView(grey.data, grey.cols, grey.rows, ZXing::ImageFormat::Lum, int(grey.step)), hints);
}

// 2x2 averaging: halves blur and noise in pixels, and the work of the passes that use it.
cv::Mat Half(const cv::Mat& grey) {
  cv::Mat half;
  cv::resize(grey, half, cv::Size(grey.cols / 2, grey.rows / 2), 0, 0, cv::INTER_AREA);
  return half;
}

// Each pixel against a Gaussian-weighted mean over 25 px at half size (several modules of a card at
// arm's length), one grey level below it: faint modules still split from their paper, where the
// local-average binarizer treats blocks of little contrast as flat.
cv::Mat LocalContrast(const cv::Mat& half) {
  cv::Mat binary;
  cv::adaptiveThreshold(half, binary, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, 25, 1);
  return binary;
}

// Unsharp mask, strong enough to bring back the light gaps between modules that blur fills in.
// A separable filter rather than GaussianBlur, which hands even a frame this small to OpenCV's
// thread pool and so wakes a thread per core on every decode.
cv::Mat Sharpened(const cv::Mat& half) {
  static const cv::Mat kernel = cv::getGaussianKernel(11, 1.5, CV_32F);
  cv::Mat blurred, sharp;
  cv::sepFilter2D(half, blurred, -1, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
  cv::addWeighted(half, 4.0, blurred, -3.0, 0, sharp);
  return sharp;
}

// Where a QR code's finder patterns seem to be in a half-size frame: the box around every dark
// square holding a light one holding a dark one, grown to take in the code they belong to; empty
// when there is none. Dark is ten grey levels under the local mean, so that sensor noise on a
// plain table makes no squares.
cv::Rect FinderRegion(const cv::Mat& half) {
  cv::Mat dark;
  cv::adaptiveThreshold(half, dark, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 25, 10);
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> tree;
  cv::findContours(dark, contours, tree, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
  cv::Rect box;
  int found = 0;
  for (size_t i = 0; i < contours.size(); ++i) {
    const int child = tree[i][2];
    if (child < 0 || tree[size_t(child)][2] < 0) continue;
    const cv::Rect outer = cv::boundingRect(contours[i]);
    if (outer.width < 6 || outer.height < 6 || outer.width > 120 || outer.height > 120) continue;
    const double aspect = double(outer.width) / outer.height;
    if (aspect < 0.4 || aspect > 2.5) continue;
    const cv::Rect inner = cv::boundingRect(contours[size_t(tree[size_t(child)][2])]);
    if (inner.width * 8 < outer.width || inner.width * 13 > outer.width * 10) continue;
    box |= outer;
    ++found;
  }
  if (found == 0) return {};
  // One finder seen: the code may lie on any side of it, up to three finders' widths away.
  const int grow = std::max(box.width, box.height) * (found >= 2 ? 1 : 3) / 2;
  box.x -= grow, box.y -= grow, box.width += 2 * grow, box.height += 2 * grow;
  return box & cv::Rect(0, 0, half.cols, half.rows);
}

// Wiener deconvolution of a Gaussian blur of `sigma` pixels, for noise `nsr` times the signal.
cv::Mat Deblurred(const cv::Mat& grey, double sigma, double nsr) {
  const int w = cv::getOptimalDFTSize(grey.cols), h = cv::getOptimalDFTSize(grey.rows);
  cv::Mat padded, spectrum, out;
  grey.convertTo(padded, CV_32F);
  cv::copyMakeBorder(padded, padded, 0, h - grey.rows, 0, w - grey.cols, cv::BORDER_REPLICATE);
  cv::dft(padded, spectrum, cv::DFT_COMPLEX_OUTPUT);
  const double k = -2 * CV_PI * CV_PI * sigma * sigma;
  for (int y = 0; y < h; ++y) {
    const double fy = double(y < h / 2 ? y : y - h) / h;
    auto* row = spectrum.ptr<cv::Vec2f>(y);
    for (int x = 0; x < w; ++x) {
      const double fx = double(x < w / 2 ? x : x - w) / w;
      const double g = std::exp(k * (fx * fx + fy * fy));
      const float gain = float(g / (g * g + nsr));
      row[x][0] *= gain;
      row[x][1] *= gain;
    }
  }
  cv::idft(spectrum, out, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
  cv::Mat bytes;
  out(cv::Rect(0, 0, grey.cols, grey.rows)).convertTo(bytes, CV_8U);
  return bytes;
}

}  // namespace

std::optional<DecodedBarcode> ZXingDecoder::Decode(const uint32_t* rgba, int width, int height) const {
  if (!rgba || width <= 0 || height <= 0) return std::nullopt;
  // Converting once is cheaper than letting every pass convert RGBX itself. The buffer is the
  // thread's, so frames of one size allocate (and fault in) nothing after the first.
  thread_local std::vector<uint8_t> grey;
  grey.resize(size_t(width) * size_t(height));
  RgbaToGrey(rgba, width, height, grey.data());
  return DecodeGrey(grey.data(), width, height, width);
}

std::optional<DecodedBarcode> ZXingDecoder::DecodeGrey(const uint8_t* grey, int width, int height, int stride) const {
  if (!grey || width <= 0 || height <= 0) return std::nullopt;
  try {
    ZXing::DecodeHints hints;
    hints.setTryHarder(options_.tryHarder).setTryRotate(options_.tryRotate).setTryDownscale(true);
    hints.setFormats(options_.qrOnly ? ZXing::BarcodeFormats(ZXing::BarcodeFormat::QRCode) : kEveryFormat);
    ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, stride);
    if (auto r = Read(view, hints)) return r;

    ZXing::DecodeHints qr = hints;
    qr.setFormats(ZXing::BarcodeFormat::QRCode);
    if (options_.histogramPass || options_.tryHarder) {
      ZXing::DecodeHints histogram = qr;
      histogram.setBinarizer(ZXing::Binarizer::GlobalHistogram);
      if (options_.tryHarder) histogram.setFormats(hints.formats());
      if (auto r = Read(view, histogram)) return r;
    }
    if (options_.fixedThresholdPass) {
      if (auto r = Read(view, ZXing::DecodeHints(qr).setBinarizer(ZXing::Binarizer::FixedThreshold))) return r;
    }
    if ((options_.localContrastPass || options_.sharpenedPass || options_.regionPass) && width >= 2 && height >= 2) {
      const cv::Mat frame(height, width, CV_8UC1, const_cast<uint8_t*>(grey), size_t(stride));
      const cv::Mat half = Half(frame);
      if (options_.localContrastPass) {
        if (auto r = Read(LocalContrast(half), ZXing::DecodeHints(qr).setBinarizer(ZXing::Binarizer::BoolCast)))
          return r;
      }
      if (options_.sharpenedPass) {
        if (auto r = Read(Sharpened(half), qr)) return r;
      }
      if (options_.regionPass) {
        const cv::Rect region = FinderRegion(half);
        if (!region.empty()) {
          const cv::Rect full(region.x * 2, region.y * 2, region.width * 2, region.height * 2);
          const cv::Mat crop = frame(full & cv::Rect(0, 0, width, height));
          cv::Mat twice;
          cv::resize(crop, twice, cv::Size(), 2, 2, cv::INTER_CUBIC);
          if (auto r = Read(twice, qr)) return r;
          for (double sigma : {2.5, 3.5})
            if (auto r = Read(Deblurred(crop, sigma, 0.005), qr)) return r;
        }
      }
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

std::vector<uint8_t> ZXingBarcodes::EncodeQR(const std::string& text, int width, int height, int margin, int eccLevel) {
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  if (margin >= 0) writer.setMargin(margin);
  if (eccLevel >= 0) writer.setEccLevel(eccLevel);
  return ToGrey(writer.encode(text, width, height), width, height);
}
