#pragma once
// The real audio service on SDL2_mixer. Effects play on a pool of mixer channels; music sets play on
// two reserved channels that cross-fade (SDL_mixer's single music stream cannot). When no device can
// be opened the service logs once and stays silent, still keeping its volumes and mutes. Files are
// decoded on a loader thread of its own: every effect once the device opens, a music file the first
// time it is asked for (it starts once decoded). SDL_mixer's loaders share state that is not
// thread-safe, so no two loads ever run at once, and our two threads never make Mix_ calls at once.
// Main loop only. One instance at a time (SDL_mixer is global); destroy it before SDL_Quit.
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mixer/audio_map.h"

struct Mix_Chunk;

class MixerAudio : public IAudio {
 public:
  // Reads assetsDir/audio.json and opens the default audio device.
  explicit MixerAudio(const std::filesystem::path& assetsDir);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool IsOpen() const { return open_; }

  void PlaySound(const std::string& clip, float volume = kDefaultVolume) override;
  void PlayRandom(const std::string& group, float volume = kDefaultVolume) override;
  void PlayMusic(const std::string& set) override;
  void Stop() override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  void SetEffectsVolume(float volume) override;
  void SetMusicMute(bool muted) override;
  void SetEffectsMute(bool muted) override;
  float MusicVolume() const override { return musicVolume_; }
  float EffectsVolume() const override { return effectsVolume_; }
  bool MusicMuted() const override { return musicMuted_; }
  bool EffectsMuted() const override { return effectsMuted_; }

  // The music set playing now, or empty.
  const std::string& CurrentMusic() const { return currentSet_; }
  // Files queued for the loader or being decoded.
  int PendingLoads() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queued_.size());
  }

 private:
  static constexpr int kChannels = 16;
  static constexpr int kMusicChannels = 2;  // channels 0 and 1

  Mix_Chunk* Chunk(const std::filesystem::path& file);
  // Decodes a file, one load at a time whichever thread asks.
  Mix_Chunk* Load(const std::filesystem::path& file);
  void PlayEffect(const std::filesystem::path& file, float volume);
  void LoaderLoop();                                                 // on the loader thread
  void Loaded(const std::filesystem::path& file, Mix_Chunk* chunk);  // holding mutex_
  void StartMusic(float crossfade, Mix_Chunk* chunk);                // holding mutex_
  void ApplyEffectsVolume();
  void ApplyMusicGain();
  static void MusicGainEffect(int channel, void* stream, int len, void* self);

  AudioMap map_;
  bool open_ = false;
  // Held through every decode; never taken while holding mutex_.
  std::mutex loadMutex_;
  // Guards the chunks, the queue and the music state, which the loader shares, and every Mix_ call.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::filesystem::path, Mix_Chunk*> chunks_;  // a failed file maps to null
  std::deque<std::filesystem::path> queue_;             // for the loader, in order
  std::set<std::filesystem::path> queued_;              // in the queue or being decoded
  std::filesystem::path pendingFile_;                   // the music file being decoded to play next
  std::thread loader_;
  bool closing_ = false;
  std::array<float, kChannels> clipVolume_{};  // what each effect channel was asked for
  int musicChannel_ = -1;                      // the channel of the set playing now
  std::string currentSet_;
  std::map<std::string, std::size_t> lastOfGroup_;
  std::mt19937 rng_{std::random_device{}()};

  float musicVolume_ = 1, effectsVolume_ = 1;
  bool musicMuted_ = false, effectsMuted_ = false;
  std::atomic<float> musicGain_{1};  // read by the mixer thread
};
