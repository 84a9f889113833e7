#pragma once
// Test double: records every request in order, with the volume asked for and, when a clock is set,
// the time it was asked at.
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

class RecordingAudio : public IAudio {
 public:
  struct Call {
    std::string what;  // "sound", "random", "music", "stop", "stopmusic"
    std::string name;
    float volume = 0;
    double at = 0;  // clock() when the call was made; 0 without a clock
  };
  std::vector<Call> calls;
  // Optional time source for Call::at (a test runtime sets it to its game time).
  std::function<double()> clock;

  void PlaySound(const std::string& clip, float volume) override { Record("sound", clip, volume); }
  void PlayRandom(const std::string& group, float volume) override { Record("random", group, volume); }
  void PlayMusic(const std::string& set) override { Record("music", set, 0); }
  void Stop() override { Record("stop", "", 0); }
  void StopMusic() override { Record("stopmusic", "", 0); }
  void SetMusicVolume(float v) override { musicVolume_ = v; }
  void SetEffectsVolume(float v) override { effectsVolume_ = v; }
  void SetMusicMute(bool m) override { musicMuted_ = m; }
  void SetEffectsMute(bool m) override { effectsMuted_ = m; }
  float MusicVolume() const override { return musicVolume_; }
  float EffectsVolume() const override { return effectsVolume_; }
  bool MusicMuted() const override { return musicMuted_; }
  bool EffectsMuted() const override { return effectsMuted_; }

  // How many requests of a kind named this were made.
  int Count(const std::string& what, const std::string& name = "") const {
    int n = 0;
    for (auto& c : calls)
      if (c.what == what && (name.empty() || c.name == name)) ++n;
    return n;
  }

 private:
  void Record(const char* what, const std::string& name, float volume) {
    calls.push_back({what, name, volume, clock ? clock() : 0.0});
  }

  float musicVolume_ = 1, effectsVolume_ = 1;
  bool musicMuted_ = false, effectsMuted_ = false;
};
