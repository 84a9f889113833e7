/*
 * Checks the sound map and the SDL_mixer audio service, from names in audio.json to samples in the
 * finished mix. The AudioMap tests need no device. The MixerAudio tests choose an SDL driver
 * through the environment before building the service, because SDL reads it when audio opens, and
 * then look at state and log lines. DiskMixTest records the output and measures its level over
 * byte ranges, closing the device before the samples are read. A replacement Mix_LoadWAV at the
 * end stands in front of SDL_mixer's and counts overlapping loads for the decoding test.
 */
#include "platform/audio/mixer/mixer_audio.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/log.h"
#include "platform/audio/mixer/audio_map.h"
#include "support/disk_mix.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = QB_ASSETS_DIR;

TEST(AudioMap, EveryCueTheGameNamesHasFilesThatExist) {
  auto map = AudioMap::Load(kAssets / "audio.json");
  ASSERT_TRUE(map);
  for (const char* clip : {"starttimer", "endtimer", "feedbacknew", "pong", "found", "posButton"}) {
    // The name is looked up first, so that the subscript below reads an entry that is really
    // there.
    ASSERT_TRUE(map->clips.count(clip)) << clip;
    EXPECT_TRUE(fs::exists(map->clips[clip])) << map->clips[clip];
  }
  std::vector<std::string> groups = {"Ambientales"};
  for (int face = 1; face <= 6; ++face) groups.push_back("dice" + std::to_string(face));
  for (auto& g : groups) {
    ASSERT_TRUE(map->groups.count(g)) << g;
    // The ambient group must offer at least three files to choose from; a die face is content with
    // one.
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
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load opens it. The JSON is well formed, but the clip's value is a number where a
  // file name belongs.
  std::ofstream(dir / "audio.json") << "{\"clips\": {\"x\": 3}}";
  LogCapture log;
  EXPECT_FALSE(AudioMap::Load(dir / "audio.json"));
  EXPECT_FALSE(AudioMap::Load(dir / "missing.json"));
  // One line for the malformed file and one for the missing file.
  EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);
  fs::remove_all(dir);

  // Most of these are valid JSON of the wrong shape: an array at the top, a list for clips, a
  // number for a group, a music set without files. The cross-fades are numbers that cannot be
  // used, 1e300 being beyond a float's range and -1 negative. The last text is cut short.
  for (const char* text : {"[]", "{\"clips\": [\"a.ogg\"]}", "{\"groups\": {\"g\": 7}}", "{\"music\": {\"m\": {}}}",
                           "{\"music\": {\"m\": {\"files\": [], \"crossfade\": 1e300}}}",
                           "{\"music\": {\"m\": {\"files\": [], \"crossfade\": -1}}}", "{\"clips\": "}) {
    // Cleared in each round, so the count below belongs to this text alone.
    log.Clear();
    EXPECT_FALSE(AudioMap::Parse(text, "/assets", "t.json")) << text;
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u) << text;
  }
  auto fine = AudioMap::Parse(R"({"music": {"m": {"files": ["a.ogg"], "crossfade": 2.5}}})", "/assets", "t.json");
  ASSERT_TRUE(fine);
  EXPECT_FLOAT_EQ(fine->music["m"].crossfade, 2.5f);
  // A relative file name is joined to the folder given to Parse: "a.ogg" under "/assets" becomes
  // "/assets/a.ogg".
  EXPECT_EQ(fine->music["m"].files[0], fs::path("/assets/a.ogg"));
}

TEST(MixerAudio, AlsaMessagesGoToTheLogAtDebugLevelAndNotToTheTerminal) {
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  LogCapture log;
  MixerAudio audio(kAssets);
  // ALSA's default handler writes to stderr, so the capture has to be running before the open that
  // is meant to fail.
  testing::internal::CaptureStderr();
  snd_pcm_t* pcm = nullptr;
  EXPECT_LT(snd_pcm_open(&pcm, "quimbaro_no_such_device", SND_PCM_STREAM_PLAYBACK, 0), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  auto debug = log.Lines(LogLevel::Debug);
  ASSERT_FALSE(debug.empty());
  EXPECT_NE(debug.back().find("Unknown PCM quimbaro_no_such_device"), std::string::npos) << debug.back();
  // Searching backwards from position 0 can match only at the start, so this asks whether the line
  // begins with the prefix.
  EXPECT_EQ(debug.back().rfind("ALSA lib ", 0), 0u) << debug.back();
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
  // The three known names that follow the unknown ones must add no warning, and the warnings come
  // in the order of the calls.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("nosuchclip"), std::string::npos);
  EXPECT_NE(warnings[1].find("dice7"), std::string::npos);
  EXPECT_NE(warnings[2].find("disco"), std::string::npos);
  // Read straight after PlayMusic with no wait, so the name is that of the set asked for, whether
  // or not its files are decoded yet.
  EXPECT_EQ(audio.CurrentMusic(), "counter");
  audio.StopMusic();
  EXPECT_EQ(audio.CurrentMusic(), "");
}

// SDL_mixer's loaders share state that is not thread-safe: the music decoding off the main loop,
// racing with effects decoded on it, now and then failed valid files ("Unrecognized audio format").
// Every set and every effect asked for at once, round after round (the tsan build runs this too),
// with each load made a little slower so that two at once cannot slip by.
std::atomic<int> gLoadsNow{0};
// The highest value gLoadsNow has reached. It belongs to the whole process, so the test that reads
// it sets it to 0 first.
std::atomic<int> gMostLoadsAtOnce{0};

TEST(MixerAudio, NoTwoFilesAreDecodedAtOnceAndEveryFileLoadsWhenMusicAndEffectsComeTogether) {
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  auto map = AudioMap::Load(kAssets / "audio.json");
  ASSERT_TRUE(map);
  const std::vector<std::string> sets = {"selected", "counter", "tutorial"};
  LogCapture log;
  gMostLoadsAtOnce = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Built anew in each round, while the high-water mark runs on across the three rounds.
    MixerAudio audio(kAssets);
    ASSERT_TRUE(audio.IsOpen());
    // The starting set moves on by one each round: round 1 asks for counter, tutorial, then
    // selected. The last one asked for is at (round + 2) % 3, here 0, and must be the current
    // music afterwards.
    for (std::size_t i = 0; i < sets.size(); ++i) {
      // A found code: its music set and its cues together, while the effects still load.
      audio.PlayMusic(sets[(round + i) % sets.size()]);
      for (const auto& [clip, file] : map->clips) audio.PlaySound(clip);
      for (const auto& [group, files] : map->groups) audio.PlayRandom(group);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline turns a stuck loader into a failed assertion instead of a test that hangs.
    while (audio.PendingLoads() > 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(audio.PendingLoads(), 0) << "the loader never finished";
    EXPECT_EQ(audio.CurrentMusic(), sets[(round + 2) % sets.size()]);
  }
  // Exactly 1: a 2 would mean overlapping loads, and a 0 that the loads never went through the
  // counting function below.
  EXPECT_EQ(gMostLoadsAtOnce.load(), 1);
  EXPECT_EQ(log.Count("cannot load"), 0);
}

TEST(MixerAudio, MuteIsSilenceThatRemembersTheChosenVolume) {
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  MixerAudio audio(kAssets);
  audio.SetMusicVolume(0.4f);
  audio.SetEffectsVolume(1.7f);  // out of range: clamped
  audio.SetMusicMute(true);
  audio.SetEffectsMute(true);
  // The volume reads back unchanged under mute, so mute is kept apart from it and unmuting needs
  // no saved copy.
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
  // The single line is the one about the device: the play calls after it add nothing to the log.
  EXPECT_EQ(log.Lines().size(), 1u);
}

// The real mix, written by SDL's disk driver.
class DiskMixTest : public testing::Test {
 protected:
  static constexpr std::size_t kBytesPerSecond = DiskMix::kBytesPerSecond;

  void SetUp() override {
    // The recording is set up before the device opens and is named after the running test.
    mix_.emplace(testing::UnitTest::GetInstance()->current_test_info()->name());
    audio_.emplace(kAssets);
    ASSERT_TRUE(audio_->IsOpen());
  }
  // The device closes before its recording goes away. Level may have closed it already, and
  // resetting an empty optional does nothing.
  void TearDown() override {
    audio_.reset();
    mix_.reset();
  }

  std::size_t Written() const { return mix_->Written(); }
  // Seconds count from the start of the mix, not from the call: a wait for 0.5 followed by one for
  // 2.0 adds about 1.5. A timeout leaves only this helper, and the test goes on with a failure
  // recorded.
  void WaitForMix(double seconds) { ASSERT_TRUE(mix_->WaitFor(DiskMix::Bytes(seconds))); }
  // RMS level (0 to 1) of the mix between two byte offsets; closes the device first.
  double Level(std::size_t from, std::size_t to) {
    audio_.reset();
    return DiskMix::Rms(mix_->Samples(from, to));
  }

  std::optional<DiskMix> mix_;
  std::optional<MixerAudio> audio_;
};

TEST_F(DiskMixTest, EndCueIsAudibleInTheMix) {
  audio_->PlaySound("endtimer", 0.6f);
  WaitForMix(1.5);
  EXPECT_GT(Level(0, 2 * kBytesPerSecond), 0.03);
}

TEST_F(DiskMixTest, MutedEffectsLeaveTheMixSilent) {
  audio_->SetEffectsMute(true);
  audio_->PlaySound("endtimer", 0.6f);
  audio_->PlayRandom("dice4");
  WaitForMix(1.5);
  // The level is exactly 0 only if each sample is 0, so even a faint leak fails.
  EXPECT_EQ(Level(0, 2 * kBytesPerSecond), 0.0);
}

TEST_F(DiskMixTest, MusicPlaysThroughACrossFadeAndStopsWhenAsked) {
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

// Music is decoded off the caller's thread; a stop asked for meanwhile wins.
TEST_F(DiskMixTest, MusicStoppedWhileItIsStillDecodingNeverStarts) {
  audio_->PlayMusic("tutorial");
  audio_->StopMusic();
  // Waits well past the stop, so that music started late by the loader would show in the mix.
  WaitForMix(1.5);
  const std::size_t end = Written();
  EXPECT_EQ(audio_->CurrentMusic(), "");
  EXPECT_EQ(Level(0, end), 0.0);
}

TEST_F(DiskMixTest, MutedMusicIsSilentAndComesBackWhenUnmuted) {
  audio_->SetMusicVolume(0.5f);
  audio_->SetMusicMute(true);
  audio_->PlayMusic("counter");
  WaitForMix(1.0);
  // The same quarter-second margin as after a stop: blocks mixed before the unmute may still be
  // silent.
  const std::size_t loudFrom = Written() + kBytesPerSecond / 4;
  audio_->SetMusicMute(false);
  WaitForMix(double(loudFrom) / kBytesPerSecond + 1.0);
  const std::size_t end = Written();
  EXPECT_EQ(Level(0, kBytesPerSecond / 2), 0.0);
  EXPECT_GT(Level(loudFrom, end), 0.01);
}

}  // namespace

// Every decode the service asks for passes through here on its way to SDL_mixer's own.
extern "C" Mix_Chunk* Mix_LoadWAV(const char* file) {
  using Load = Mix_Chunk* (*)(const char*);
  // RTLD_NEXT finds the next definition after this one, which is SDL_mixer's; calling the function
  // by name would recurse. The static is initialised once, even when two threads arrive together.
  static const auto real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "Mix_LoadWAV"));
  int now = ++gLoadsNow;
  // Raises the mark without a lock. A failed exchange reloads most, and the loop checks again: if
  // another thread has stored 2 meanwhile, a thread holding 1 stops and leaves the 2 in place.
  for (int most = gMostLoadsAtOnce; now > most && !gMostLoadsAtOnce.compare_exchange_weak(most, now);) {
  }
  // The sleep lies between the increment and the decrement, so a second load has time to be
  // counted beside this one.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  Mix_Chunk* chunk = real(file);
  --gLoadsNow;
  return chunk;
}
