#pragma once
// The settings screen: shows the stored settings when created, passes the player's changes on
// (sound to the UpdaterSoundManager relay, the language to the game data manager, vibration
// straight into the live settings record), follows what the relay announces while enabled, and
// stores the settings on request. Nothing consults the vibration flag before vibrating: it is a
// stored preference only. Main loop only.
#include "engine/callback.h"
#include "engine/component.h"
#include "engine/ref.h"

class Label;
class PopupList;
class Slider;
class Toggle;
template <class T>
class TypeBuilder;

class UiUpdaterSettings : public Component {
 public:
  Ref<Slider> sliderVolume;
  Ref<Slider> sliderSFXVolume;
  Ref<Toggle> muteMusic;
  Ref<Toggle> muteSFX;
  Ref<Toggle> vibration;
  Ref<PopupList> lang;
  // What the vibration setting does here; says so when the device cannot vibrate at all.
  Ref<Label> vibrationNote;

  // For the widgets' change events: read the widget, pass its value on.
  void TriggerMusicVolume();
  void TriggerSFXVolume();
  void TriggerMUTEMUSIC();
  void TriggerMUTESFX();
  // Inverts the live flag; reads no widget and stores nothing.
  void TriggerVibration();
  void TriggerLang();
  void UpdateLang() { TriggerLang(); }

  // Show a value; the mute and vibration ones store the settings too.
  void ChangeVolumeMusic(float value);
  void ChangeVolumeSFX(float value);
  void ChangeMuteMusic(bool value);
  void ChangeMuteSFX(bool value);
  // Shows the live flag; the argument is not used.
  void ChangeVibration(bool value);

  void Initialize();
  void SaveSettings();

  static void Describe(TypeBuilder<UiUpdaterSettings>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void ShowLanguage();

  Subscription musicVolume_, sfxVolume_, muteMusic_, muteSFX_;
  bool showingLanguage_ = false;
};
