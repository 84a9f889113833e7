// The sounds of assets/audio.json, decoded as the app's mixer decodes them: cues peak under full
// scale at a common loudness, and each music set is long enough that a two-minute countdown does
// not hear it start over every few seconds.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {
struct Level {
  double seconds = 0, peak = 0, rms = 0;  // full scale 1
};

class PackagedSounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a driver already set in the environment; otherwise the dummy
    // driver lets the suite run without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Mix_LoadWAV converts every file to the format opened here, and Measure counts on it: signed
    // 16-bit samples, 2 channels, 44100 Hz. The final 0 forbids the device to change any of these.
    ASSERT_EQ(Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0), 0) << Mix_GetError();
    Mix_Init(MIX_INIT_OGG);
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void SetUp() override {
    std::ifstream in(fs::path(QB_ASSETS_DIR) / "audio.json");
    // With exceptions off, bad JSON gives a discarded value, which the is_object check then
    // rejects.
    map = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(map.is_object());
  }
  // A file that does not load is recorded as a failure and measured as all zeros, so the caller's
  // loop goes on to the next.
  static Level Measure(const std::string& relative) {
    Level l;
    Mix_Chunk* chunk = Mix_LoadWAV((fs::path(QB_ASSETS_DIR) / relative).c_str());
    EXPECT_NE(chunk, nullptr) << relative << ": " << Mix_GetError();
    if (!chunk) return l;
    const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
    // alen counts bytes and n counts samples of both channels together, so the length halves n
    // once more: 352800 bytes are 176400 samples, or 2 s.
    size_t n = chunk->alen / 2;
    double sum = 0;
    int peak = 0;
    for (size_t i = 0; i < n; ++i) {
      // Widened to int because 32768, the magnitude of the lowest sample, does not fit in 16 bits.
      peak = std::max(peak, std::abs(int(s[i])));
      sum += double(s[i]) * s[i];
    }
    l.seconds = double(n) / 2 / 44100;
    l.peak = peak / 32768.0;
    l.rms = n ? std::sqrt(sum / n) / 32768.0 : 0;
    Mix_FreeChunk(chunk);
    return l;
  }
  nlohmann::json map;
};

TEST_F(PackagedSounds, CuesPeakUnderFullScaleAtACommonLoudness) {
  std::vector<std::string> files;
  // A missing key reads as null and yields no items, so the minimum count below is what catches
  // it.
  for (auto& [name, file] : map["clips"].items()) files.push_back(file);
  for (auto& [name, group] : map["groups"].items())
    for (auto& file : group) files.push_back(file);
  ASSERT_GE(files.size(), 6u + 5 + 12);
  for (auto& file : files) {
    SCOPED_TRACE(file);
    Level l = Measure(file);
    EXPECT_LT(l.peak, 0.94) << "clips at full scale";  // -0.5 dBFS
    EXPECT_GT(l.peak, 0.5) << "too quiet beside the others";
    EXPECT_GT(l.rms, 0.05);
    EXPECT_LT(l.rms, 0.35);
  }
}

TEST_F(PackagedSounds, MusicSetsAreLongAndQuieterThanTheCues) {
  ASSERT_EQ(map["music"].size(), 3u);
  for (auto& [name, set] : map["music"].items()) {
    for (auto& file : set["files"]) {
      SCOPED_TRACE(file.get<std::string>());
      Level l = Measure(file);
      EXPECT_GE(l.seconds, 40.0) << "a two-minute countdown would hear it loop over and over";
      EXPECT_LT(l.peak, 0.6) << "music sits under the cues";
      EXPECT_GT(l.rms, 0.03);
    }
  }
}
}  // namespace
