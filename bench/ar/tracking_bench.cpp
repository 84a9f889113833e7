// AR image tracking on 640 x 480 frames: the worker's cost per frame with no board and with one in
// view (one core), the main loop's cost per frame, and the time from a board entering view to its
// first tracking state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/log.h"
#include "platform/ar/board_frames.h"
#include "platform/ar/opencv/orb_image_matcher.h"
#include "platform/ar/opencv/orb_image_tracking.h"
#include "platform/camera/scripted_camera.h"

namespace {
double Now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

ReferenceImageLibrary Library() {
  ReferenceImageLibrary library;
  std::string error;
  if (!LoadReferenceImageLibrary(std::string(QB_ASSETS_DIR) + "/boards/library.json", &library, &error))
    throw std::runtime_error(error);
  return library;
}

// Frames as the camera gives them: each board in a spread of views, or a table with other things
// on it (the costly case: every feature is looked up).
std::vector<cv::Mat> Frames(bool withBoard) {
  std::vector<cv::Mat> frames;
  if (!withBoard) {
    for (int seed = 1; seed <= 16; ++seed) frames.push_back(ClutterFrame(seed));
    return frames;
  }
  const BoardView views[] = {{360, 0, 0, {320, 240}, 0, 1},
                             {240, 30, 20, {300, 250}, 0.8f, 0.8f},
                             {480, -60, 35, {330, 230}, 0, 1},
                             {300, 170, 10, {340, 250}, 1.2f, 0.5f}};
  int seed = 1;
  for (auto& image : Library().images) {
    cv::Mat picture = cv::imread(image.path);
    for (auto& v : views) frames.push_back(ViewFrame(picture, v, seed++));
  }
  return frames;
}

void Percentiles(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[size_t(0.95 * double(ms.size() - 1))];
  state.counters["max_ms"] = ms.back();
}

// What the worker does with one frame: grey conversion, features, matching, homographies.
void TrackingCostPerFrame(benchmark::State& state) {
  cv::setNumThreads(1);
  const bool withBoard = state.range(0) != 0;
  std::string error;
  auto matcher = OrbImageMatcher::Make(Library(), OrbTrackingOptions{}, &error);
  std::vector<Pixels> frames;
  for (auto& f : Frames(withBoard)) frames.push_back(ToPixels(f));
  std::vector<double> ms;
  size_t i = 0, seen = 0;
  for (auto _ : state) {
    Pixels& p = frames[i++ % frames.size()];
    double t0 = Now();
    cv::Mat rgba(480, 640, CV_8UC4, p.data()), grey;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    auto sightings = matcher->Match(grey);
    ms.push_back(1000 * (Now() - t0));
    seen += sightings.size();
    benchmark::DoNotOptimize(sightings);
  }
  Percentiles(state, ms);
  state.counters["found_per_frame"] = double(seen) / double(ms.size());
  state.SetLabel(withBoard ? "one board in view, one core" : "no board in view, one core");
}

// The main loop's part: copy the camera's new frame in, take the worker's result, diff.
void MainLoopCostPerFrame(benchmark::State& state) {
  Log::SetConsole(false);
  auto camera = std::make_shared<ScriptedCamera>();
  double tick = 0;
  camera->clock = [&] { return tick; };
  camera->framesPerSecond = 1;  // a new frame every step
  std::vector<ScriptedCamera::Frame> frames;
  for (auto& f : Frames(true)) frames.push_back({ToPixels(f), 640, 480});
  frames.resize(4);
  camera->ShowSequence(frames);
  camera->Play();
  std::string error;
  auto tracker = OrbImageTracking().MakeTracker(Library(), &error);
  tracker->Start(camera);
  size_t updated = 0;
  for (auto _ : state) {
    tick += 1;
    auto changes = tracker->Update();
    updated += changes.updated.size();
  }
  tracker->Stop();
  state.counters["tracked_per_step"] = double(updated) / double(state.iterations());
  state.SetLabel("640x480 tracker step, worker busy");
}

// From the first camera frame showing a board to the first Update reporting it as tracking; a 30 fps
// camera and a 60 Hz main loop. Argument: 0 for boards 240 to 480 px wide, else boards that wide
// across the table.
void TimeToFirstTracking(benchmark::State& state) {
  Log::SetConsole(false);
  const int trials = 24;
  auto board = Frames(true), empty = Frames(false);
  if (state.range(0) > 0) {
    board.clear();
    int seed = 0;
    for (auto& image : Library().images) {
      cv::Mat picture = cv::imread(image.path);
      // Views the board table shows this size found in (not every view at the smallest sizes is).
      for (int i = 0; i < 6; ++i, ++seed)
        board.push_back(ViewFrame(picture, FarView(float(state.range(0)), seed), seed));
    }
  }
  std::vector<double> latencies;
  std::string error;
  for (auto _ : state) {
    for (int t = 0; t < trials; ++t) {
      auto camera = std::make_shared<ScriptedCamera>();
      camera->clock = Now;
      camera->framesPerSecond = 30;
      const int emptyFrames = 6 + t % 6;
      std::vector<ScriptedCamera::Frame> seq;
      for (int i = 0; i < emptyFrames; ++i) seq.push_back({ToPixels(empty[size_t(i) % empty.size()]), 640, 480});
      for (int i = 0; i < 60; ++i) seq.push_back({ToPixels(board[size_t(t) % board.size()]), 640, 480});
      camera->ShowSequence(std::move(seq));
      auto tracker = OrbImageTracking().MakeTracker(Library(), &error);
      camera->Play();
      tracker->Start(camera);
      const double shownAt = Now() + emptyFrames / 30.0;
      double trackedAt = -1;
      while (trackedAt < 0 && Now() < shownAt + 2) {
        auto changes = tracker->Update();
        for (auto* list : {&changes.added, &changes.updated})
          for (auto& p : *list)
            if (p.trackingState == TrackingState::Tracking) trackedAt = Now();
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
      }
      latencies.push_back(trackedAt < 0 ? 2.0 : trackedAt - shownAt);
    }
  }
  std::vector<double> ms;
  for (double l : latencies) ms.push_back(1000 * l);
  Percentiles(state, ms);
  state.counters["never"] = double(std::count(ms.begin(), ms.end(), 2000.0));
  state.SetLabel(state.range(0) > 0 ? "boards " + std::to_string(state.range(0)) + " px wide, 30 fps camera, 60 Hz loop"
                                    : "30 fps camera, 60 Hz loop");
}
// Boards across the table: for each board and width, how many of 20 frames (any turn, tilted up to
// 40 degrees, soft, dim to bright) give a tracking-strength sighting under the board's own name
// with its corners in place; and sightings of any board in frames without one (bare and cluttered
// tables, posters drawn like the boards). Printed as a table.
void BoardSizes(benchmark::State& state) {
  cv::setNumThreads(1);
  std::string error;
  const ReferenceImageLibrary library = Library();
  auto matcher = OrbImageMatcher::Make(library, OrbTrackingOptions{}, &error);
  const int widths[] = {90, 100, 110, 120, 130, 140, 150, 160, 180, 200};
  constexpr int kFrames = 20;
  std::vector<std::vector<int>> found(library.images.size(), std::vector<int>(std::size(widths)));
  int falsePositives = 0, negatives = 0;
  for (auto _ : state) {
    for (size_t b = 0; b < library.images.size(); ++b) {
      cv::Mat picture = cv::imread(library.images[b].path);
      for (size_t w = 0; w < std::size(widths); ++w) {
        found[b][w] = 0;
        for (int seed = 0; seed < kFrames; ++seed) {
          BoardView v = FarView(float(widths[w]), seed + 1000 * int(b));
          const auto want = BoardCorners(picture.size(), v);
          for (const ImageSighting& s : matcher->Match(Grey(ViewFrame(picture, v, seed)))) {
            std::array<cv::Point2f, 4> at;
            for (size_t k = 0; k < 4; ++k) at[k] = {s.corners[k].x, s.corners[k].y};
            if (s.image == int(b) && s.inliers >= matcher->Options().trackingInliers &&
                SameCorners(want, at, v.width, 0.15f)) {
              ++found[b][w];
              break;
            }
          }
        }
      }
    }
    falsePositives = negatives = 0;
    std::vector<cv::Mat> empty;
    for (int seed = 1; seed <= 30; ++seed) empty.push_back(TableFrame(seed)), empty.push_back(ClutterFrame(seed));
    for (const cv::Mat& poster : PosterFrames()) empty.push_back(poster);
    for (const cv::Mat& f : empty) {
      ++negatives;
      falsePositives += !matcher->Match(Grey(f)).empty();
    }
  }
  std::printf("\n| board |");
  for (int w : widths) std::printf(" %d px |", w);
  std::printf("\n|---|");
  for (size_t w = 0; w < std::size(widths); ++w) std::printf("---|");
  std::printf("\n");
  for (size_t b = 0; b < library.images.size(); ++b) {
    std::printf("| %s |", library.images[b].name.c_str());
    for (size_t w = 0; w < std::size(widths); ++w) {
      std::printf(" %d |", found[b][w]);
      state.counters[library.images[b].name + "_" + std::to_string(widths[w])] = found[b][w];
    }
    std::printf("\n");
  }
  std::printf("false positives: %d of %d frames without a board\n\n", falsePositives, negatives);
  state.counters["false_positives"] = falsePositives;
}
}  // namespace

BENCHMARK(BoardSizes)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(TrackingCostPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(MainLoopCostPerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(TimeToFirstTracking)->Arg(0)->Arg(140)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
