// The QR reader in a player's session: card after card in one app, as a table plays (a card in
// front of the camera, the scanner shown again from the challenge screen, the scan stopped and
// started, a wait), beside a fresh app for every card. Counted: the cards whose own code the reader
// reports first after they came into view. A restarted scan that reports the code of the card
// before reads fewer in the session than fresh apps do.
//
//   taskset -c 2-5 build/release/bench/app/qb_bench_frames --benchmark_filter=ReadsInASession
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "catalogue/box_codes.h"
#include "engine/log.h"
#include "platform/barcode/hard_frames.h"
#include "timed_app.h"

namespace fs = std::filesystem;

namespace {

// Cards of the four boxes in turn, each seen as a camera at the table sees it (of the generator's
// kinds, those a player meets at every table), written as pictures for the driver's camera.
std::vector<std::pair<std::string, std::string>> Cards(const fs::path& dir, int count) {
  const HardKind kinds[] = {HardKind::Clean, HardKind::Rotated, HardKind::Tilted, HardKind::Motion, HardKind::Dim};
  std::vector<std::pair<std::string, std::string>> cards;
  for (int i = 0; i < count; ++i) {
    const std::string code = BoxCodeTable()[size_t(i % 4)].code;
    std::mt19937 rng(uint32_t(7000 + i));
    HardFrame f = RenderCard(code, HardLook(kinds[i % std::size(kinds)], rng), rng);
    cv::Mat rgba(f.height, f.width, CV_8UC4, f.rgba.data()), bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    const std::string file = (dir / ("card_" + std::to_string(i) + ".png")).string();
    cv::imwrite(file, bgr);
    cards.emplace_back(file, code);
  }
  return cards;
}

// What the reader reported, in order.
class Results {
 public:
  Results() {
    sink_ = Log::AddSink([this](LogLevel, const std::string& line) {
      const std::string prefix = "[Result QRCode:";
      if (line.rfind(prefix, 0) == 0 && line.back() == ']')
        values_.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    });
  }
  ~Results() { Log::RemoveSink(sink_); }
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;
  size_t Count() const { return values_.size(); }
  // The first value reported after the first `from`, or nothing.
  std::string After(size_t from) const { return from < values_.size() ? values_[from] : std::string(); }

 private:
  int sink_ = -1;
  std::vector<std::string> values_;
};

// A card in view, the scanner shown again (after the first), its scan stopped and started, and
// two seconds to read it (the camera starts, settles and the first decodes run).
std::string Turn(const std::string& card, bool first) {
  return "camera " + card + "\n" + (first ? "" : "tap Canvas/VideoScreen/Actions/Qr\n") +
         "call @UiQRManager.StopScanning\ncall @UiQRManager.StartScanning\nwait 2\n";
}

void ReadsInASession(benchmark::State& state) {
  Log::SetConsole(false);
  const fs::path dir = fs::temp_directory_path() / ("qb_bench_session_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto cards = Cards(dir, int(state.range(0)));
  int session = 0, fresh = 0;
  for (auto _ : state) {
    session = fresh = 0;
    {
      Results results;
      TimedApp app(dir / "session", "");
      if (!app.Ok() || app.Run("scene 2-MainGameScreen\nframes 2\n") < 0) break;
      for (size_t i = 0; i < cards.size(); ++i) {
        const size_t before = results.Count();
        if (app.Run(Turn(cards[i].first, i == 0)) < 0) break;
        session += results.After(before) == cards[i].second;
      }
    }
    for (size_t i = 0; i < cards.size(); ++i) {
      Results results;
      TimedApp app(dir / ("fresh_" + std::to_string(i)), "");
      if (!app.Ok() || app.Run("scene 2-MainGameScreen\nframes 2\n") < 0) break;
      if (app.Run(Turn(cards[i].first, true)) < 0) break;
      fresh += results.After(0) == cards[i].second;
    }
  }
  fs::remove_all(dir);
  state.counters["cards"] = double(cards.size());
  state.counters["read_in_session"] = session;
  state.counters["read_by_fresh_apps"] = fresh;
  state.SetLabel("a card after each found challenge in one app, and a fresh app per card");
}
}  // namespace

BENCHMARK(ReadsInASession)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);
