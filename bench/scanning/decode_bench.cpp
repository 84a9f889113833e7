// Decode time per frame and read rate, per decoder option, with zbar on the same frames.
//
// Decode: the box code picture and an empty table of frames.h, each option of the reader.
// HardFrames: the held-out generated frames of a card in bad conditions (seeds 1000 on; the
// passes were tuned on seeds 0-59), read rate per kind, decode time with a code (every hard frame)
// and without (generated empty tables, and the flat table of frames.h), and the photo set. Run on
// one core for the figures:
//   taskset -c 2 qb_bench_scanning --benchmark_filter=HardFrames --benchmark_counters_tabular=true
#ifdef QB_HAVE_ZBAR
#include <zbar.h>  // before zxing's headers, whose macros break it
#endif
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <vector>

#include "engine/log.h"
#include "frames.h"
#include "platform/barcode/hard_frames.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "scanning/reader/qr_parser.h"

namespace {

// Measures QR decoding in two ways, with Google Benchmark driving both. Decode and ZbarDecode
// repeat one generated frame and let the library time the loop, with size, content and variant
// arriving as the arguments laid out by Sizes. HardFrames takes one entry of HardOptions, runs its
// Reader over the frames that Hard() builds once, and times each call itself, so its figures are
// percentiles in counters. DecodeAgainstZbar times two decoders alternately in the same manner.
// Decoders and frames are made before the timed loops, so setup does not count.
enum Variant { kDefault, kFirstPassOnly, kAutoRotate, kTryInverted, kTryHarder };
// Indexed by Variant, so the order must follow the enumerators; Sizes passes the same values as
// plain integers 0 to 4.
const char* kNames[] = {"default", "first_pass_only", "auto_rotate", "try_inverted", "try_harder"};

// `content` is 0 for an empty frame, 1 for a code and 2 for the dim grey code; the labels in
// Decode and ZbarDecode rely on the same numbering.
BenchFrame Make(int w, int h, int content) {
  if (content == 0) return EmptyFrame(w, h);
  return CodeFrame(w, h, content == 2);
}

void Decode(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), content = int(state.range(2));
  const auto variant = Variant(state.range(3));
  auto o = DeviceCameraOptions::Default();
  // The three flags are assigned rather than only raised, so kDefault and kFirstPassOnly run with
  // all of them false whatever Default() holds.
  o.ParserAutoRotate = variant == kAutoRotate;
  o.ParserTryInverted = variant == kTryInverted;
  o.ParserTryHarder = variant == kTryHarder;
  QRParser parser(o);
  // Starts from the parser's own options, so kFirstPassOnly differs from kDefault by the passes
  // switched off here. Before() is close to this but leaves histogramPass as it was.
  BarcodeDecodeOptions plain = QRParser::DecoderOptions(o);
  plain.histogramPass = plain.fixedThresholdPass = plain.localContrastPass = plain.sharpenedPass = plain.regionPass =
      false;
  ZXingDecoder firstPass(plain);
  BenchFrame f = Make(w, h, content);
  int found = 0;
  for (auto _ : state) {
    bool ok = variant == kFirstPassOnly ? firstPass.Decode(f.pixels.data(), w, h).has_value()
                                        : parser.Decode(&f.pixels, w, h).has_value();
    found += ok;
    benchmark::DoNotOptimize(ok);
  }
  // kAvgIterations divides by the iteration count: 1 means every iteration read a code, and 150
  // reads in 200 iterations show as 0.75.
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(kNames[variant]) + (content == 0   ? " no code"
                                                 : content == 1 ? " code"
                                                                : " dim grey code"));
}

#ifdef QB_HAVE_ZBAR
// The QR text zbar finds in a grey frame, or nothing.
class Zbar {
 public:
  Zbar() {
    // ZBAR_NONE addresses all symbologies at once, so this has to come before QR is enabled; in
    // the other order QR would be switched off again.
    zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  }
  ~Zbar() { zbar::zbar_image_scanner_destroy(scanner_); }
  // The scanner is an owned raw pointer, so a copy would destroy it a second time.
  Zbar(const Zbar&) = delete;
  Zbar& operator=(const Zbar&) = delete;

  std::optional<std::string> Scan(const uint32_t* rgba, int w, int h) {
    // The buffer is a member so that repeated scans at one size reuse its allocation instead of
    // timing a new one.
    grey_.resize(size_t(w) * h);
    RgbaToGrey(rgba, w, h, grey_.data());  // zbar wants grey: count the conversion as ours is
    zbar::zbar_image_t* image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, unsigned(w), unsigned(h));
    // The null cleanup handler leaves ownership with grey_: zbar only borrows the bytes, so grey_
    // must not change until the image is destroyed.
    zbar::zbar_image_set_data(image, grey_.data(), grey_.size(), nullptr);
    std::optional<std::string> text;
    // Zero means no symbol and a negative result an error; both leave `text` empty. With several
    // symbols only the first is returned.
    if (zbar::zbar_scan_image(scanner_, image) > 0) {
      const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image);
      // Copies the characters into the string while the image, which owns the symbol, still
      // exists.
      text = zbar::zbar_symbol_get_data(s);
    }
    zbar::zbar_image_destroy(image);
    return text;
  }

 private:
  zbar::zbar_image_scanner_t* scanner_ = zbar::zbar_image_scanner_create();
  std::vector<uint8_t> grey_;
};

// Reads three of the four arguments; the fourth, which Sizes fixes at 0 here, has no meaning for
// zbar.
void ZbarDecode(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), content = int(state.range(2));
  BenchFrame f = Make(w, h, content);
  Zbar zbar;
  int found = 0;
  for (auto _ : state) found += zbar.Scan(f.pixels.data(), w, h).has_value();
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.SetLabel(content == 0 ? "zbar no code" : content == 1 ? "zbar code" : "zbar dim grey code");
}
#endif

// With `variants` this registers 2 sizes x 3 contents x 5 variants = 30 runs, without it 6. The
// argument order must match the state.range indexes in Decode and ZbarDecode.
void Sizes(benchmark::internal::Benchmark* b, bool variants) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{512, 512}})
    for (int content : {0, 1, 2})
      for (int v = 0; v < (variants ? 5 : 1); ++v) b->Args({w, h, content, v});
  b->Unit(benchmark::kMillisecond);
}

// ---- Hard frames ----

constexpr int kHeldOutPerKind = 60;
// With 60 frames per kind the seeds run from 1000 to 1059, the same numbers for each kind and for
// the empty tables.
constexpr uint32_t kHeldOutSeed = 1000;

struct HardSet {
  std::vector<HardFrame> codes, empties;
  BenchFrame flat = EmptyFrame(640, 480);
  struct Photo {
    Pixels pixels;
    int width, height;
    std::string text;
  };
  std::vector<Photo> photos;
};

// The static is filled on the first call and shared from then on, so every option is measured on
// identical frames and pays nothing for making them.
const HardSet& Hard() {
  static const HardSet set = [] {
    HardSet s;
    for (HardKind k : kHardKinds)
      for (int i = 0; i < kHeldOutPerKind; ++i) s.codes.push_back(MakeHardFrame(k, kHeldOutSeed + uint32_t(i)));
    for (int i = 0; i < kHeldOutPerKind; ++i) s.empties.push_back(MakeEmptyFrame(kHeldOutSeed + uint32_t(i)));
    namespace fs = std::filesystem;
    const char* testdata = std::getenv("QB_TESTDATA_DIR");  // a worktree's own checkout has no shared/ beside it
    // The environment variable wins over the compiled-in path. Without the directory the photo
    // list stays empty and the photos counter reads 0.
    fs::path root = fs::path(testdata ? testdata : QB_TESTDATA_DIR) / "qr-photos";
    if (fs::exists(root))
      for (auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".png" && e.path().extension() != ".jpg") continue;
        cv::Mat bgr = cv::imread(e.path().string(), cv::IMREAD_COLOR);
        auto txt = e.path();
        // replace_extension changes `txt` in place, so a.jpg is paired with a.txt. Binary mode
        // keeps the bytes as they are, and the comparison is exact: a trailing newline in the text
        // file would count.
        std::ifstream in(txt.replace_extension(".txt"), std::ios::binary);
        std::stringstream expected;
        expected << in.rdbuf();
        HardSet::Photo p{Pixels(size_t(bgr.cols) * bgr.rows), bgr.cols, bgr.rows, expected.str()};
        // Wraps the photo's own pixels. Size and type already match what cvtColor produces, so it
        // writes into them instead of allocating a new buffer.
        cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, p.pixels.data());
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        s.photos.push_back(std::move(p));
      }
    return s;
  }();
  return set;
}

using Reader = std::function<std::optional<std::string>(const uint32_t* rgba, int w, int h, const HardFrame* hint)>;

// A decoder with the reader's options, some of its extra passes switched off.
Reader Zxing(BarcodeDecodeOptions o) {
  // Held by shared_ptr so that copies of the Reader use one decoder, built here and not in the
  // timed call.
  auto decoder = std::make_shared<ZXingDecoder>(o);
  return [decoder](const uint32_t* rgba, int w, int h, const HardFrame*) -> std::optional<std::string> {
    if (auto r = decoder->Decode(rgba, w, h)) return r->text;
    return std::nullopt;
  };
}

// `first`, then, when it finds nothing, a QR pass on the grey frame made by `prepare`: the options
// measured and not kept.
Reader Then(Reader first, std::function<cv::Mat(const cv::Mat& grey, const HardFrame* hint)> prepare) {
  BarcodeDecodeOptions qr;
  qr.qrOnly = true;
  auto plain = std::make_shared<ZXingDecoder>(qr);
  return
      [first, prepare, plain](const uint32_t* rgba, int w, int h, const HardFrame* hint) -> std::optional<std::string> {
        // The second pass is paid for only on a miss, so its cost shows up in full on the empty
        // frames.
        if (auto r = first(rgba, w, h, hint)) return r;
        std::vector<uint8_t> grey(size_t(w) * h);
        RgbaToGrey(rgba, w, h, grey.data());
        cv::Mat prepared = prepare(cv::Mat(h, w, CV_8UC1, grey.data()), hint);
        // An empty Mat from `prepare` means there is nothing more to try on this frame.
        if (prepared.empty()) return std::nullopt;
        // The row step goes along because a Mat's rows may lie further apart than its width.
        if (auto r = plain->DecodeGrey(prepared.data, prepared.cols, prepared.rows, int(prepared.step))) return r->text;
        return std::nullopt;
      };
}

BarcodeDecodeOptions Before() {
  BarcodeDecodeOptions o = QRParser::DecoderOptions(DeviceCameraOptions::Default());
  o.fixedThresholdPass = o.localContrastPass = o.sharpenedPass = o.regionPass = false;
  return o;
}

// `make` is a factory, so listing the options constructs no decoder; HardFrames builds just the
// one it runs.
struct HardOption {
  const char* name;
  std::function<Reader()> make;
};

// The position in this list is the benchmark's argument. The conditional zbar entry stands last,
// so leaving it out does not shift the others.
const std::vector<HardOption>& HardOptions() {
  static const std::vector<HardOption> options = {
      // Its default hints, every symbology but Micro QR (whose detector can abort the process).
      {"zxing-cpp defaults", [] { return Zxing(BarcodeDecodeOptions{}); }},
      {"before: first pass + histogram", [] { return Zxing(Before()); }},
      {"+ fixed threshold",
       [] {
         auto o = Before();
         o.fixedThresholdPass = true;
         return Zxing(o);
       }},
      {"+ half-size local contrast",
       [] {
         auto o = Before();
         o.localContrastPass = true;
         return Zxing(o);
       }},
      {"+ half-size sharpened",
       [] {
         auto o = Before();
         o.sharpenedPass = true;
         return Zxing(o);
       }},
      {"without the region pass",
       [] {
         // Works the other way round from the "+" entries: everything on, one pass removed, which
         // shows what that pass adds to the rest.
         auto o = QRParser::DecoderOptions(DeviceCameraOptions::Default());
         o.regionPass = false;
         return Zxing(o);
       }},
      {"default (every pass)", [] { return Zxing(QRParser::DecoderOptions(DeviceCameraOptions::Default())); }},
      {"not kept: + half size",
       [] {
         return Then(Zxing(Before()), [](const cv::Mat& g, const HardFrame*) {
           cv::Mat half;
           cv::resize(g, half, cv::Size(g.cols / 2, g.rows / 2), 0, 0, cv::INTER_AREA);
           return half;
         });
       }},
      {"not kept: + CLAHE",
       [] {
         return Then(Zxing(Before()), [](const cv::Mat& g, const HardFrame*) {
           cv::Mat out;
           cv::createCLAHE(4.0, cv::Size(8, 8))->apply(g, out);
           return out;
         });
       }},
      // Where the card was in the last frame read: here the card's true place, the best such a
      // region could do. It only helps re-reading a code already read once.
      {"not kept: default + region x2",
       [] {
         return Then(Zxing(QRParser::DecoderOptions(DeviceCameraOptions::Default())), [](const cv::Mat& g,
                                                                                         const HardFrame* hint) {
           // Empty tables and photos are passed without a hint, so on them this option does the
           // same work as the default.
           if (!hint) return cv::Mat();
           cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(hint->code.begin(), hint->code.end()));
           // Adds a quarter of the size on each side: a 100 x 80 box at (200, 150) becomes 150 x
           // 120 at (175, 130). The corner moves first because its shift is taken from the old
           // size.
           box.x -= box.width / 4, box.y -= box.height / 4, box.width += box.width / 2, box.height += box.height / 2;
           // Clips to the frame, since g(box) fails on a region reaching outside it; a box
           // entirely outside ends with area 0 and is skipped below.
           box &= cv::Rect(0, 0, g.cols, g.rows);
           cv::Mat up;
           if (box.area() == 0) return up;
           cv::resize(g(box), up, cv::Size(), 2, 2, cv::INTER_LINEAR);
           return up;
         });
       }},
#ifdef QB_HAVE_ZBAR
      {"zbar",
       [] {
         // Zbar cannot be copied while std::function needs a copyable callable, hence the
         // shared_ptr.
         auto zbar = std::make_shared<Zbar>();
         return Reader([zbar](const uint32_t* rgba, int w, int h, const HardFrame*) { return zbar->Scan(rgba, w, h); });
       }},
#endif
  };
  return options;
}

// Sorts its own copy and rounds the index down: of 60 values, 0.95 picks index 56 (0.95 x 59 =
// 56.05) and 0.5 picks index 29. `v` must not be empty.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[size_t(p * double(v.size() - 1))];
}

void HardFrames(benchmark::State& state) {
  Log::SetConsole(false);
  const HardSet& set = Hard();
  const HardOption& option = HardOptions()[size_t(state.range(0))];
  Reader read = option.make();
  using Clock = std::chrono::steady_clock;
  // Only the reader call lies between the clock readings, and the time is recorded whether or not
  // a code was read.
  auto timed = [&](const uint32_t* rgba, int w, int h, const HardFrame* hint, std::vector<double>& ms) {
    auto t0 = Clock::now();
    auto r = read(rgba, w, h, hint);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    return r;
  };
  std::map<HardKind, int> read_by_kind;
  std::vector<double> codeMs, emptyMs, flatMs;
  int photos = 0;
  for (auto _ : state) {
    // Results start afresh in each iteration, so the percentages below always describe one pass
    // over the set.
    read_by_kind.clear();
    codeMs.clear(), emptyMs.clear(), flatMs.clear();
    photos = 0;
    for (const HardFrame& f : set.codes) {
      auto r = timed(f.rgba.data(), f.width, f.height, &f, codeMs);
      // A wrong text counts as a miss, just like no text.
      read_by_kind[f.kind] += r && *r == f.text;
    }
    for (const HardFrame& f : set.empties) timed(f.rgba.data(), f.width, f.height, nullptr, emptyMs);
    // The same frame is repeated to give the percentile 60 samples.
    for (int i = 0; i < kHeldOutPerKind; ++i) timed(set.flat.pixels.data(), 640, 480, nullptr, flatMs);
    std::vector<double> ignored;
    for (auto& p : set.photos) {
      auto r = timed(p.pixels.data(), p.width, p.height, nullptr, ignored);
      photos += r && *r == p.text;
    }
  }
  int total = 0;
  for (HardKind k : kHardKinds) {
    // 45 of 60 frames read gives 75; the photos counter further down is a plain count instead.
    state.counters[HardKindName(k)] = 100.0 * read_by_kind[k] / kHeldOutPerKind;
    total += read_by_kind[k];
  }
  state.counters["all"] = 100.0 * total / double(set.codes.size());
  state.counters["code_p50"] = Percentile(codeMs, 0.5);
  state.counters["code_p95"] = Percentile(codeMs, 0.95);
  state.counters["empty_p50"] = Percentile(emptyMs, 0.5);
  state.counters["empty_p95"] = Percentile(emptyMs, 0.95);
  state.counters["flat_p95"] = Percentile(flatMs, 0.95);
  state.counters["photos"] = photos;
  state.SetLabel(option.name);
}

#ifdef QB_HAVE_ZBAR
// The app's decoder against zbar on the same frames with a code (the box code picture and the dim
// grey card, at both sizes), in turns, so both see the same machine: median per frame, and how many
// times faster the app's is over all of them and over the clean ones.
void DecodeAgainstZbar(benchmark::State& state) {
  Log::SetConsole(false);
  QRParser parser;
  Zbar zbar;
  std::vector<BenchFrame> frames;
  // Yields 640 clean, 640 dim, 512 clean, 512 dim; the names below and the even-index test for
  // clean frames depend on this order.
  for (auto [w, h] : {std::pair{640, 480}, std::pair{512, 512}})
    for (bool dim : {false, true}) frames.push_back(CodeFrame(w, h, dim));
  std::vector<std::vector<double>> ours(frames.size()), theirs(frames.size());
  using Clock = std::chrono::steady_clock;
  int read = 0, zbarRead = 0;
  for (auto _ : state) {
    for (int round = 0; round < 60; ++round) {
      for (size_t i = 0; i < frames.size(); ++i) {
        BenchFrame& f = frames[i];
        auto t0 = Clock::now();
        read += parser.Decode(&f.pixels, f.width, f.height).has_value();
        // One reading ends the app's turn and starts zbar's, whose time includes its grey
        // conversion.
        auto t1 = Clock::now();
        zbarRead += zbar.Scan(f.pixels.data(), f.width, f.height).has_value();
        auto t2 = Clock::now();
        ours[i].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirs[i].push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      }
    }
  }
  const char* names[] = {"640_code", "640_dim", "512_code", "512_dim"};
  double sumOurs = 0, sumTheirs = 0, cleanOurs = 0, cleanTheirs = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const double a = Percentile(ours[i], 0.5), b = Percentile(theirs[i], 0.5);
    state.counters[std::string(names[i]) + "_ms"] = a;
    state.counters[std::string(names[i]) + "_zbar_ms"] = b;
    sumOurs += a;
    sumTheirs += b;
    if (i % 2 == 0) cleanOurs += a, cleanTheirs += b;
  }
  // A ratio of summed medians, so slow frames weigh more: 2 and 3 ms against 4 and 11 ms gives 15
  // / 5 = 3.
  state.counters["times_faster"] = sumTheirs / sumOurs;
  state.counters["times_faster_clean"] = cleanTheirs / cleanOurs;
  // The divisor is 60 rounds x 4 frames = 240 decodes, one iteration's worth. The counts are not
  // reset in the loop, so this relies on Iterations(1) in the registration.
  state.counters["read_percent"] = 100.0 * read / double(60 * frames.size());
  state.counters["zbar_read_percent"] = 100.0 * zbarRead / double(60 * frames.size());
  state.SetLabel("default decoder vs zbar, frames with a code");
}
#endif

}  // namespace

BENCHMARK(Decode)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });
#ifdef QB_HAVE_ZBAR
BENCHMARK(ZbarDecode)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });
BENCHMARK(DecodeAgainstZbar)->Iterations(1)->Unit(benchmark::kSecond);
#endif
// DenseRange includes both ends, hence the - 1; a new entry in HardOptions is picked up here by
// itself. One iteration is enough because it already covers the whole set.
BENCHMARK(HardFrames)->DenseRange(0, int(HardOptions().size()) - 1)->Iterations(1)->Unit(benchmark::kSecond);
