#pragma once
// The relay between the sound settings and the audio service: each change goes to the audio
// service, then into the live settings record, then out to whoever follows it (an open settings
// screen). It stores nothing. One per scene; it does not survive scene changes. Main loop only.
#include "engine/callback.h"
#include "engine/singleton.h"

template <class T>
class TypeBuilder;

// Multicast, one typed argument: listeners subscribe in code and hold the Subscription.
template <class T>
using SoundEvent = Callback<T>;

class UpdaterSoundManager : public Singleton<UpdaterSoundManager> {
 public:
  SoundEvent<float> OnChangeMusicVolume;
  SoundEvent<float> OnChangeSFXVolume;
  SoundEvent<bool> OnChangeMuteMusic;
  SoundEvent<bool> OnChangeMuteSFX;

  // Values pass on unchanged; the audio service keeps its own range.
  void ChangeMusicVolume(float val);
  void ChangeSFXVolume(float val);
  void ChangeMuteMusic(bool val);
  void ChangeMuteSFX(bool val);
  // Applies the four sound settings of the live record, in the order above.
  void Initialize();

  static void Describe(TypeBuilder<UpdaterSoundManager>& t);

 protected:
  // The stored settings are heard from the start of the scene, not only once the settings screen opens.
  void OnFirstRun() override { Initialize(); }
};
