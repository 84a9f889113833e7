#pragma once
// The real audio service on SDL2_mixer. Effects play on a pool of mixer channels; music sets play on
// two reserved channels that cross-fade (SDL_mixer's single music stream cannot). When no device can
// be opened the service logs once and stays silent, still keeping its volumes and mutes. A music
// file is decoded on a thread of its own the first time it is asked for, and starts once decoded.
// Main loop only. One instance at a time (SDL_mixer is global); destroy it before SDL_Quit.
#include <array>
#include <atomic>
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

 private:
  static constexpr int kChannels = 16;
  static constexpr int kMusicChannels = 2;  // channels 0 and 1

  Mix_Chunk* Chunk(const std::filesystem::path& file);
  void PlayEffect(const std::filesystem::path& file, float volume);
  void DecodeMusic(const std::filesystem::path& file);  // on its own thread
  void StartMusic(float crossfade, Mix_Chunk* chunk);   // holding mutex_
  void ApplyEffectsVolume();
  void ApplyMusicGain();
  static void MusicGainEffect(int channel, void* stream, int len, void* self);

  AudioMap map_;
  bool open_ = false;
  // Guards the chunks and the music state, which the decoding threads share.
  std::mutex mutex_;
  std::map<std::filesystem::path, Mix_Chunk*> chunks_;
  std::set<std::filesystem::path> decoding_;
  std::filesystem::path pendingFile_;  // the music file being decoded to play next
  std::vector<std::thread> decoders_;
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
