#pragma once
// The audio service: named clips, random clips of a group, named music sets on two cross-fading
// music channels, separate music and effects volumes and mutes. Names come from assets/audio.json.
#include <string>

class IAudio {
 public:
  static constexpr const char* kServiceName = "IAudio";
  virtual ~IAudio() = default;
  // The volume a clip plays at when a caller names none.
  static constexpr float kDefaultVolume = 1.0f;

  // One clip, no loop, no delay, default pitch; volume is scaled by the effects volume.
  virtual void PlaySound(const std::string& clip, float volume = kDefaultVolume) = 0;
  // A clip chosen at random from a group.
  virtual void PlayRandom(const std::string& group, float volume = kDefaultVolume) = 0;
  // Starts a named music set ("sound connection"), cross-fading from what plays now.
  virtual void PlayMusic(const std::string& set) = 0;
  virtual void Stop() = 0;                        // everything: clips and music
  virtual void StopMusic() = 0;                   // music only
  virtual void SetMusicVolume(float volume) = 0;  // both music channels, 0 to 1
  virtual void SetEffectsVolume(float volume) = 0;
  virtual void SetMusicMute(bool muted) = 0;
  virtual void SetEffectsMute(bool muted) = 0;
  virtual float MusicVolume() const = 0;
  virtual float EffectsVolume() const = 0;
  virtual bool MusicMuted() const = 0;
  virtual bool EffectsMuted() const = 0;
};
