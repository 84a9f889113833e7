// Decode time per frame: the default parser, each option, the default without its GlobalHistogram
// fallback, and zbar on the same frames.
#ifdef QB_HAVE_ZBAR
#include <zbar.h>  // before zxing's headers, whose macros break it
#endif
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/log.h"
#include "frames.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "scanning/reader/qr_parser.h"

namespace {

enum Variant { kDefault, kNoFallback, kAutoRotate, kTryInverted, kTryHarder };
const char* kNames[] = {"default", "no_fallback", "auto_rotate", "try_inverted", "try_harder"};

BenchFrame Make(int w, int h, int content) {
  if (content == 0) return EmptyFrame(w, h);
  return CodeFrame(w, h, content == 2);
}

void Decode(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), content = int(state.range(2));
  const auto variant = Variant(state.range(3));
  auto o = DeviceCameraOptions::Default();
  o.ParserAutoRotate = variant == kAutoRotate;
  o.ParserTryInverted = variant == kTryInverted;
  o.ParserTryHarder = variant == kTryHarder;
  QRParser parser(o);
  BarcodeDecodeOptions plain = QRParser::DecoderOptions(o);
  plain.histogramPass = false;
  ZXingDecoder noFallback(plain);
  BenchFrame f = Make(w, h, content);
  int found = 0;
  for (auto _ : state) {
    bool ok = variant == kNoFallback ? noFallback.Decode(f.pixels.data(), w, h).has_value()
                                     : parser.Decode(&f.pixels, w, h).has_value();
    found += ok;
    benchmark::DoNotOptimize(ok);
  }
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(kNames[variant]) + (content == 0   ? " no code"
                                                 : content == 1 ? " code"
                                                                : " dim grey code"));
}

#ifdef QB_HAVE_ZBAR
void Zbar(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), content = int(state.range(2));
  BenchFrame f = Make(w, h, content);
  std::vector<uint8_t> grey(size_t(w) * h);
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  int found = 0;
  for (auto _ : state) {
    RgbaToGrey(f.pixels.data(), w, h, grey.data());  // zbar wants grey: count the conversion as ours is
    zbar::zbar_image_t* image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, unsigned(w), unsigned(h));
    zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
    found += zbar::zbar_scan_image(scanner, image) > 0;
    zbar::zbar_image_destroy(image);
  }
  zbar::zbar_image_scanner_destroy(scanner);
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.SetLabel(content == 0 ? "zbar no code" : content == 1 ? "zbar code" : "zbar dim grey code");
}
#endif

void Sizes(benchmark::internal::Benchmark* b, bool variants) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{512, 512}})
    for (int content : {0, 1, 2})
      for (int v = 0; v < (variants ? 5 : 1); ++v) b->Args({w, h, content, v});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(Decode)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });
#ifdef QB_HAVE_ZBAR
BENCHMARK(Zbar)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });
#endif
