// Every challenge of the catalogue has its own packaged video, and every packaged video decodes to
// the length the generator stated, with a voice that can be heard, inside the size budget.
#include <gtest/gtest.h>
#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The whole package (every challenge and instruction video) stays under this.
constexpr std::uintmax_t kPackageBudgetBytes = 24'000'000;

const fs::path kVideos = fs::path(QB_ASSETS_DIR) / "videos";

// A missing file and a malformed one both come back as null instead of throwing, so callers check
// is_object().
nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  auto j = nlohmann::json::parse(in, nullptr, false);
  return j.is_discarded() ? nlohmann::json() : j;
}

// "challenges%2Fqvsitu0001.mp4?v=1" -> "challenges/qvsitu0001.mp4"
std::string ObjectFile(std::string url) {
  // Without a '?' find gives npos, and substr then keeps the whole text.
  url = url.substr(0, url.find('?'));
  std::string out;
  // Copies the piece before each "%2F", writes a '/' and goes on three characters later; the last
  // piece runs to the end. "a%2Fb" gives "a", "/", "b". Other escapes are left as they are.
  for (size_t at = 0;;) {
    size_t sep = url.find("%2F", at);
    out.append(url, at, sep == std::string::npos ? std::string::npos : sep - at);
    if (sep == std::string::npos) return out;
    out += '/';
    at = sep + 3;
  }
}

// The measurements count only when error is empty. error has to stay the first member, because
// Decode returns {"..."} to set it and leave the rest at their defaults.
struct Decoded {
  std::string error;
  double duration = 0;      // the container's
  double audioSeconds = 0;  // of PCM actually decoded
  double videoSeconds = 0;  // last decoded video position
  int64_t width = 0, height = 0;
  double rms = 0;          // of the whole track, full scale 1
  double voicedShare = 0;  // of 50 ms windows louder than -30 dBFS
};

// Decodes the whole file as fast as it goes: video to nowhere, audio to a WAV file that is then measured.
Decoded Decode(const fs::path& file, const fs::path& wav) {
  Decoded d;
  mpv_handle* mpv = mpv_create();
  if (!mpv) return {"mpv_create failed"};
  // Options are set between create and initialize, so they are in force from the start. The
  // measuring below relies on 16-bit mono with a WAV header, and untimed lets decoding run faster
  // than playback.
  for (auto [k, v] : std::initializer_list<std::pair<const char*, std::string>>{{"config", "no"},
                                                                                {"terminal", "no"},
                                                                                {"vo", "null"},
                                                                                {"ao", "pcm"},
                                                                                {"ao-pcm-file", wav.string()},
                                                                                {"ao-pcm-waveheader", "yes"},
                                                                                {"audio-format", "s16"},
                                                                                {"audio-channels", "mono"},
                                                                                {"untimed", "yes"},
                                                                                {"keep-open", "no"},
                                                                                {"idle", "no"},
                                                                                {"ytdl", "no"},
                                                                                {"load-scripts", "no"}})
    mpv_set_option_string(mpv, k, v.c_str());
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    return {"mpv_initialize failed"};
  }
  // There is no single property for the last decoded position, so the loop collects the changes of
  // time-pos and keeps the largest.
  mpv_observe_property(mpv, 1, "time-pos", MPV_FORMAT_DOUBLE);
  const char* cmd[] = {"loadfile", file.c_str(), nullptr};
  mpv_command(mpv, cmd);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool ended = false;
  // mpv_wait_event returns after a second at the latest, so the deadline is checked even when mpv
  // sends nothing.
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    mpv_event* e = mpv_wait_event(mpv, 1.0);
    if (e->event_id == MPV_EVENT_FILE_LOADED) {
      mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &d.duration);
      mpv_get_property(mpv, "width", MPV_FORMAT_INT64, &d.width);
      mpv_get_property(mpv, "height", MPV_FORMAT_INT64, &d.height);
    } else if (e->event_id == MPV_EVENT_PROPERTY_CHANGE) {
      auto* p = static_cast<mpv_event_property*>(e->data);
      // While no position is available the event carries no double, and its data must not be read
      // as one.
      if (p->format == MPV_FORMAT_DOUBLE) d.videoSeconds = std::max(d.videoSeconds, *static_cast<double*>(p->data));
    } else if (e->event_id == MPV_EVENT_END_FILE) {
      auto* end = static_cast<mpv_event_end_file*>(e->data);
      if (end->reason == MPV_END_FILE_REASON_ERROR) d.error = mpv_error_string(end->error);
      ended = true;
    }
  }
  mpv_terminate_destroy(mpv);  // closes the WAV file
  if (!ended) d.error = "decoding did not finish";
  if (!d.error.empty()) return d;

  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 44 bytes is the size of a plain WAV header; anything shorter cannot hold samples.
  if (bytes.size() < 44) {
    d.error = "no audio decoded";
    return d;
  }
  uint32_t rate = 0;
  // The header stores the sample rate as a 32-bit little-endian number at byte 24, and memcpy
  // reads it without regard to alignment on a host of the same byte order.
  std::memcpy(&rate, bytes.data() + 24, 4);
  size_t count = (bytes.size() - 44) / 2;
  const auto* samples = reinterpret_cast<const int16_t*>(bytes.data() + 44);
  // A rate of 0 would divide by zero below and give a window of 0, with which the loop would never
  // advance.
  if (rate == 0) {
    d.error = "bad WAV header";
    return d;
  }
  d.audioSeconds = double(count) / rate;
  double sum = 0;
  // A twentieth of the rate is 50 ms of samples, 2400 at 48000 Hz. A last piece shorter than that
  // is not measured.
  size_t window = rate / 20, windows = 0, voiced = 0;
  for (size_t start = 0; start + window <= count; start += window) {
    double w = 0;
    for (size_t i = start; i < start + window; ++i) w += double(samples[i]) * samples[i];
    sum += w;
    ++windows;
    // The threshold is 10 to the power -30/20, about 0.0316 of full scale.
    if (std::sqrt(w / window) / 32768.0 > 0.0316) ++voiced;  // -30 dBFS
  }
  d.rms = count ? std::sqrt(sum / count) / 32768.0 : 0;
  d.voicedShare = windows ? double(voiced) / windows : 0;
  return d;
}

class PackagedVideos : public ::testing::Test {
 protected:
  void SetUp() override {
    manifest = ReadJson(kVideos / "manifest.json");
    // is_object() comes first because looking up "videos" in an array or a number would throw.
    ASSERT_TRUE(manifest.is_object() && manifest["videos"].is_object())
        << "no manifest: run tools/make_media.py (scripts/build does)";
    sheet = ReadJson(fs::path(QB_ASSETS_DIR) / "catalogue" / "challenges.json");
    ASSERT_TRUE(sheet.is_object());
  }
  nlohmann::json manifest, sheet;
};

TEST_F(PackagedVideos, EveryChallengeHasItsOwnVideo) {
  std::set<std::string> files;
  size_t rows = 0;
  for (auto& row : sheet["dataArray"]) {
    ++rows;
    std::string id = row["id"], file = ObjectFile(row["url"]);
    // insert reports false in second when the file is already in the set, which means that two
    // rows share a video.
    EXPECT_TRUE(files.insert(file).second) << id << " shares " << file;
    EXPECT_TRUE(fs::is_regular_file(kVideos / file)) << id << ": " << file;
    // Asserted before the lookup below, since operator[] on a non-const JSON object would add an
    // empty entry for an unknown file.
    ASSERT_TRUE(manifest["videos"].contains(file)) << id;
    EXPECT_EQ(manifest["videos"][file]["id"], id);
  }
  // The floor makes an empty or shortened sheet fail; the loop alone would pass with no rows.
  EXPECT_GE(rows, 170u);
}

TEST_F(PackagedVideos, TheInstructionVideosTheScreensNameExist) {
  // Every instruction address in the prefabs and scenes names a packaged file.
  std::regex url(R"re("(instructions%2F[a-z0-9-]+\.mp4)\?v=1")re");
  // A set, because a video named on several screens counts once towards the six.
  std::set<std::string> named;
  for (const char* folder : {"prefabs", "scenes"}) {
    for (auto& entry : fs::directory_iterator(fs::path(QB_ASSETS_DIR) / folder)) {
      std::ifstream in(entry.path());
      // The text needs a name of its own: the regex iterators point into it while the loop runs.
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator it(text.begin(), text.end(), url), end; it != end; ++it)
        named.insert(ObjectFile((*it)[1]));
    }
  }
  EXPECT_EQ(named.size(), 6u) << "how to play, the four boxes and Dame 3";
  for (auto& file : named)
    EXPECT_TRUE(manifest["videos"].contains(file) && fs::is_regular_file(kVideos / file)) << file;
}

TEST_F(PackagedVideos, TheWholePackageStaysInsideItsBudget) {
  // The total covers the files the manifest lists, by their size on disk, and each size must match
  // the stated one as well.
  std::uintmax_t total = 0;
  for (auto& [file, info] : manifest["videos"].items()) {
    ASSERT_TRUE(fs::is_regular_file(kVideos / file)) << file;
    EXPECT_EQ(fs::file_size(kVideos / file), info["bytes"].get<std::uintmax_t>()) << file;
    total += fs::file_size(kVideos / file);
  }
  EXPECT_LT(total, kPackageBudgetBytes) << total << " bytes";
}

TEST_F(PackagedVideos, EachDecodesToItsStatedLengthWithAVoice) {
  // The list is copied out of the JSON so that the worker threads read a plain vector that no
  // longer changes.
  std::vector<std::pair<std::string, double>> todo;
  for (auto& [file, info] : manifest["videos"].items()) todo.emplace_back(file, info["seconds"].get<double>());
  ASSERT_FALSE(todo.empty());
  fs::path scratch = fs::temp_directory_path() / ("qb-media-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  std::mutex m;
  std::map<std::string, Decoded> results;
  std::atomic<size_t> next{0};
  // next++ hands out each index once, so no two workers take the same file. Each worker writes
  // over its own WAV file, named by its number, so at most four exist at a time.
  auto worker = [&](int n) {
    for (size_t i; (i = next++) < todo.size();) {
      Decoded d = Decode(kVideos / todo[i].first, scratch / std::to_string(n).append(".wav"));
      // Taken only after decoding, so that the slow part runs in parallel and just the map is
      // guarded.
      std::lock_guard lock(m);
      results[todo[i].first] = d;
    }
  };
  std::vector<std::thread> threads;
  for (int n = 0; n < 4; ++n) threads.emplace_back(worker, n);
  // Joining comes before the scratch folder is removed and before results is read without the
  // lock; a worker still running would break both.
  for (auto& t : threads) t.join();
  fs::remove_all(scratch);

  for (auto& [file, stated] : todo) {
    const Decoded& d = results[file];
    SCOPED_TRACE(file);
    ASSERT_EQ(d.error, "");
    // rfind with position 0 looks only at the start of the text, so this asks whether the name
    // begins with the folder.
    bool instruction = file.rfind("instructions/", 0) == 0;
    bool ad = file.rfind("ads/", 0) == 0;  // the house ads' rewarded clips are short on purpose
    // The range depends on the folder: 30 to 60 s for instructions, 4 to 15 s for ads and 8 to 20
    // s for the rest.
    EXPECT_GE(stated, instruction ? 30.0 : ad ? 4.0 : 8.0);
    EXPECT_LE(stated, instruction ? 60.0 : ad ? 15.0 : 20.0);
    EXPECT_NEAR(d.duration, stated, 0.25);
    // The container's length and the decoded sound are compared separately, because a file can
    // state its full length while its audio track ends early.
    EXPECT_NEAR(d.audioSeconds, stated, 0.25);
    EXPECT_GT(d.videoSeconds, stated - 0.5) << "the picture stops early";
    EXPECT_GE(d.width, 640);
    EXPECT_GE(d.height, 360);
    // Speech fills most of the time; the music bed alone stays under -30 dBFS.
    EXPECT_GT(d.rms, 0.03);
    // A 10 s clip has 200 windows, so more than 80 of them must be loud enough to count as voiced.
    EXPECT_GT(d.voicedShare, 0.4);
  }
}
}  // namespace
