#include "platform/audio/mixer/mixer_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "platform/audio/mixer/audio_map.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

const fs::path kAssets = QB_ASSETS_DIR;

TEST(AudioMap, EveryCueTheGameNamesHasFilesThatExist) {
  auto map = AudioMap::Load(kAssets / "audio.json");
  ASSERT_TRUE(map);
  for (const char* clip : {"starttimer", "endtimer", "feedbacknew", "pong", "found", "posButton"}) {
    ASSERT_TRUE(map->clips.count(clip)) << clip;
    EXPECT_TRUE(fs::exists(map->clips[clip])) << map->clips[clip];
  }
  std::vector<std::string> groups = {"Ambientales"};
  for (int face = 1; face <= 6; ++face) groups.push_back("dice" + std::to_string(face));
  for (auto& g : groups) {
    ASSERT_TRUE(map->groups.count(g)) << g;
    EXPECT_GE(map->groups[g].size(), g == "Ambientales" ? 3u : 1u) << g;
    for (auto& f : map->groups[g]) EXPECT_TRUE(fs::exists(f)) << f;
  }
  for (const char* set : {"counter", "selected", "tutorial"}) {
    ASSERT_TRUE(map->music.count(set)) << set;
    ASSERT_FALSE(map->music[set].files.empty());
    for (auto& f : map->music[set].files) EXPECT_TRUE(fs::exists(f)) << f;
  }
  std::uintmax_t bytes = 0;
  for (auto& e : fs::directory_iterator(kAssets / "sounds")) bytes += e.file_size();
  EXPECT_LT(bytes, 2u * 1024 * 1024) << "the packaged sounds should stay small";
}

TEST(AudioMap, MalformedFileLogsAnErrorAndGivesNothing) {
  auto dir = fs::temp_directory_path() / ("qb_audio_map_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "audio.json") << "{\"clips\": {\"x\": 3}}";
  LogCapture log;
  EXPECT_FALSE(AudioMap::Load(dir / "audio.json"));
  EXPECT_FALSE(AudioMap::Load(dir / "missing.json"));
  EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);
  fs::remove_all(dir);
}

TEST(MixerAudio, UnknownNamesWarnOnceEachAndPlayNothing) {
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  LogCapture log;
  MixerAudio audio(kAssets);
  ASSERT_TRUE(audio.IsOpen());
  audio.PlaySound("nosuchclip");
  audio.PlayRandom("dice7");
  audio.PlayMusic("disco");
  audio.PlaySound("endtimer", 0.6f);
  audio.PlayRandom("Ambientales");
  audio.PlayMusic("counter");
  auto warnings = log.Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("nosuchclip"), std::string::npos);
  EXPECT_NE(warnings[1].find("dice7"), std::string::npos);
  EXPECT_NE(warnings[2].find("disco"), std::string::npos);
  EXPECT_EQ(audio.CurrentMusic(), "counter");
  audio.StopMusic();
  EXPECT_EQ(audio.CurrentMusic(), "");
}

TEST(MixerAudio, MuteIsSilenceThatRemembersTheChosenVolume) {
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  MixerAudio audio(kAssets);
  audio.SetMusicVolume(0.4f);
  audio.SetEffectsVolume(1.7f);  // out of range: clamped
  audio.SetMusicMute(true);
  audio.SetEffectsMute(true);
  EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.4f);
  EXPECT_FLOAT_EQ(audio.EffectsVolume(), 1.0f);
  EXPECT_TRUE(audio.MusicMuted());
  audio.SetMusicMute(false);
  EXPECT_FALSE(audio.MusicMuted());
  EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.4f);
}

TEST(MixerAudio, WithoutADeviceItLogsOnceAndStaysSilentKeepingItsVolumes) {
  EnvVar driver("SDL_AUDIODRIVER", "nosuchdriver");
  LogCapture log;
  MixerAudio audio(kAssets);
  EXPECT_FALSE(audio.IsOpen());
  audio.PlaySound("starttimer");
  audio.PlayRandom("dice3");
  audio.PlayMusic("counter");
  audio.Stop();
  audio.SetEffectsVolume(0.25f);
  audio.SetEffectsMute(true);
  EXPECT_FLOAT_EQ(audio.EffectsVolume(), 0.25f);
  EXPECT_TRUE(audio.EffectsMuted());
  EXPECT_EQ(log.Count("no sound device"), 1);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// The real mix, written by SDL's disk driver: 16-bit stereo at 44.1 kHz from the moment the device opens.
class DiskMix : public testing::Test {
 protected:
  static constexpr std::size_t kBytesPerSecond = 44100 * 2 * 2;

  void SetUp() override {
    file_ = fs::temp_directory_path() /
            ("qb_mix_" + std::to_string(::getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    driver_.emplace("SDL_AUDIODRIVER", "disk");
    out_.emplace("SDL_DISKAUDIOFILE", file_.string());
    audio_.emplace(kAssets);
    ASSERT_TRUE(audio_->IsOpen());
  }
  void TearDown() override {
    audio_.reset();
    fs::remove(file_);
  }

  std::size_t Written() const {
    std::error_code ec;
    auto n = fs::file_size(file_, ec);
    return ec ? 0 : static_cast<std::size_t>(n);
  }
  // Waits (with a generous limit) until the mix reaches `seconds`; the disk driver writes in real time.
  void WaitForMix(double seconds) {
    const auto want = static_cast<std::size_t>(seconds * kBytesPerSecond);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Written() < want && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(Written(), want);
  }
  // RMS level (0 to 1) of the mix between two byte offsets; closes the device first.
  double Level(std::size_t from, std::size_t to) {
    audio_.reset();
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    to = std::min(to, bytes.size());
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from & ~std::size_t{1}; i + 1 < to; i += 2, ++n) {
      int16_t s;
      std::memcpy(&s, &bytes[i], 2);
      sum += double(s) * s;
    }
    return n ? std::sqrt(sum / n) / 32768.0 : 0;
  }

  fs::path file_;
  std::optional<EnvVar> driver_, out_;
  std::optional<MixerAudio> audio_;
};

TEST_F(DiskMix, EndCueIsAudibleInTheMix) {
  audio_->PlaySound("endtimer", 0.6f);
  WaitForMix(1.5);
  EXPECT_GT(Level(0, 2 * kBytesPerSecond), 0.03);
}

TEST_F(DiskMix, MutedEffectsLeaveTheMixSilent) {
  audio_->SetEffectsMute(true);
  audio_->PlaySound("endtimer", 0.6f);
  audio_->PlayRandom("dice4");
  WaitForMix(1.5);
  EXPECT_EQ(Level(0, 2 * kBytesPerSecond), 0.0);
}

TEST_F(DiskMix, MusicPlaysThroughACrossFadeAndStopsWhenAsked) {
  audio_->PlayMusic("selected");
  WaitForMix(0.5);
  audio_->PlayMusic("counter");
  WaitForMix(2.0);
  // A block or two may already be mixed when the stop lands.
  const std::size_t quietFrom = Written() + kBytesPerSecond / 4;
  audio_->StopMusic();
  WaitForMix(double(quietFrom) / kBytesPerSecond + 0.5);
  const std::size_t end = Written();
  EXPECT_GT(Level(0, kBytesPerSecond / 2), 0.01) << "first set";
  EXPECT_GT(Level(kBytesPerSecond, 2 * kBytesPerSecond), 0.01) << "during and after the cross-fade";
  EXPECT_EQ(Level(quietFrom, end), 0.0) << "after StopMusic";
}

TEST_F(DiskMix, MutedMusicIsSilentAndComesBackWhenUnmuted) {
  audio_->SetMusicVolume(0.5f);
  audio_->SetMusicMute(true);
  audio_->PlayMusic("counter");
  WaitForMix(1.0);
  const std::size_t loudFrom = Written() + kBytesPerSecond / 4;
  audio_->SetMusicMute(false);
  WaitForMix(double(loudFrom) / kBytesPerSecond + 1.0);
  const std::size_t end = Written();
  EXPECT_EQ(Level(0, kBytesPerSecond / 2), 0.0);
  EXPECT_GT(Level(loudFrom, end), 0.01);
}

}  // namespace
