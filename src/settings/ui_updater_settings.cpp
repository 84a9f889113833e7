/*
 * Carries the settings between the live record, the widgets and the sound relay. Creation fills
 * the widgets from the record and pushes the sound values through the relay. After that a Trigger
 * method reads its sound widget and calls the relay, whose announcement comes back, while this
 * screen is enabled, to the matching Change method. Mute changes are saved on that way back;
 * volume changes stay in the live record until something calls SaveSettings.
 */
#include "settings/ui_updater_settings.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/device/device.h"
#include "profile/game_data_manager.h"
#include "settings/updater_sound_manager.h"
#include "toolkit/label.h"
#include "toolkit/popup_list.h"
#include "toolkit/slider.h"
#include "toolkit/toggle.h"

namespace {
UpdaterSoundManager* Relay() {
  auto* relay = UpdaterSoundManager::Instance();
  if (!relay) Log::Warning("Settings: no UpdaterSoundManager in the scene; the sound change is not applied");
  return relay;
}

// The live settings, reached afresh at every call: the record belongs to the game data manager.
DataGame* Settings() {
  auto* data = GameDataManager::Instance();
  return data ? &data->dataGame : nullptr;
}

// On a first start the language is the device's, in the English name the platform gives; the list
// names languages in their own tongue.
constexpr std::pair<std::string_view, std::string_view> kDeviceNames[] = {
    {"Spanish", "Español"}, {"English", "English"},  {"Catalan", "Català"},
    {"Basque", "Euskera"},  {"Galician", "Galego"},  {"Portuguese", "Português"},
    {"French", "Français"}, {"Italian", "Italiano"}, {"German", "Deutsch"}};
}  // namespace

void UiUpdaterSettings::OnCreated() {
  Initialize();
  // Uses Instance() and not Relay(): when the settings record exists, Initialize has already
  // logged a missing relay.
  if (auto* relay = UpdaterSoundManager::Instance()) relay->Initialize();
  // Initialize does not touch the language list, so running it again later leaves the list's
  // selection as it is.
  ShowLanguage();
  if (vibrationNote && !Service<IDevice>::Get().CanVibrate())
    vibrationNote->SetText(N_("Este dispositivo no puede vibrar; tu preferencia se guarda igualmente."));
}

void UiUpdaterSettings::OnEnabled() {
  auto* relay = UpdaterSoundManager::Instance();
  // The relay is looked up once per enabling; one that appears later is followed only after the
  // screen is disabled and enabled again.
  if (!relay) return;
  musicVolume_ = relay->OnChangeMusicVolume.Subscribe([this](float v) { ChangeVolumeMusic(v); });
  sfxVolume_ = relay->OnChangeSFXVolume.Subscribe([this](float v) { ChangeVolumeSFX(v); });
  muteMusic_ = relay->OnChangeMuteMusic.Subscribe([this](bool v) { ChangeMuteMusic(v); });
  muteSFX_ = relay->OnChangeMuteSFX.Subscribe([this](bool v) { ChangeMuteSFX(v); });
}

void UiUpdaterSettings::OnDisabled() {
  // The relay may already be gone with its scene; its subscriptions then have nothing to remove.
  if (!UpdaterSoundManager::Instance()) return;
  musicVolume_.Reset();
  sfxVolume_.Reset();
  muteMusic_.Reset();
  muteSFX_.Reset();
}

void UiUpdaterSettings::Initialize() {
  DataGame* settings = Settings();
  if (!settings) {
    Log::Warning("Settings: no GameDataManager; nothing to show");
    return;
  }
  // This call and the two mute calls below each end in SaveSettings, so merely filling the screen
  // asks for at least three saves.
  ChangeVibration(false);
  if (sliderVolume) sliderVolume->SetValue(settings->volume);
  if (sliderSFXVolume) sliderSFXVolume->SetValue(settings->sfxvolume);
  ChangeMuteMusic(settings->mute);
  ChangeMuteSFX(settings->mutesfx);
  // Brings the audio in line with the record. If Initialize runs while the screen is enabled, each
  // of these calls also returns through the subscriptions and sets the widget again.
  if (auto* relay = Relay()) {
    relay->ChangeMusicVolume(settings->volume);
    relay->ChangeSFXVolume(settings->sfxvolume);
    relay->ChangeMuteMusic(settings->mute);
    relay->ChangeMuteSFX(settings->mutesfx);
  }
}

void UiUpdaterSettings::ShowLanguage() {
  DataGame* settings = Settings();
  // The check for an empty list protects the fallback below, since front() needs at least one
  // entry.
  if (!lang || !settings || lang->items.empty()) return;
  auto offered = [&](std::string_view name) {
    return std::find(lang->items.begin(), lang->items.end(), name) != lang->items.end();
  };
  std::string shown = settings->lang.value_or("");
  // A stored "Catalan" becomes "Català" if the list has that entry, while a stored "Català" equals
  // no device name and stays. No entry is the device name of another pair, so a name is not
  // translated twice. If "Français" is not offered, "French" is kept here and left to the
  // fallback.
  for (auto [device, entry] : kDeviceNames)
    if (shown == device && offered(entry)) shown = entry;
  // A language the list does not offer: the texts are in the first one.
  if (!offered(shown)) shown = lang->items.front();
  // Showing is not choosing: the list's report of it changes nothing.
  showingLanguage_ = true;
  lang->SetValue(shown);
  // The flag covers only reports raised inside SetValue; one delivered after this line would reach
  // UpdateLang as if the player had chosen.
  showingLanguage_ = false;
}

void UiUpdaterSettings::TriggerMusicVolume() {
  if (!sliderVolume) return;
  // The relay announces the same value, so ChangeVolumeMusic then sets this slider to what it
  // already shows.
  if (auto* relay = Relay()) relay->ChangeMusicVolume(sliderVolume->value());
}

void UiUpdaterSettings::TriggerSFXVolume() {
  if (!sliderSFXVolume) return;
  if (auto* relay = Relay()) relay->ChangeSFXVolume(sliderSFXVolume->value());
}

void UiUpdaterSettings::TriggerMUTEMUSIC() {
  if (!muteMusic) return;
  // The save comes from the announcement, through ChangeMuteMusic; while this screen is disabled
  // it has no subscription, so the relay call alone stores nothing.
  if (auto* relay = Relay()) relay->ChangeMuteMusic(muteMusic->value());
}

void UiUpdaterSettings::TriggerMUTESFX() {
  if (!muteSFX) return;
  if (auto* relay = Relay()) relay->ChangeMuteSFX(muteSFX->value());
}

void UiUpdaterSettings::TriggerVibration() {
  // One call must stand for one press: starting from true, two calls give false and then true
  // again. The new value reaches storage with whichever SaveSettings comes next.
  if (DataGame* settings = Settings()) settings->vibration = !settings->vibration;
}

void UiUpdaterSettings::TriggerLang() {
  auto* data = GameDataManager::Instance();
  if (!lang || !data || showingLanguage_) return;
  // Passes on the list's own text, such as "Català", a form LanguageManager::CodeOf knows
  // alongside the device's English names.
  data->UpdateLang(lang->value());
}

// Does not save, so a run of slider changes does not cause a run of stores.
void UiUpdaterSettings::ChangeVolumeMusic(float value) {
  if (sliderVolume) sliderVolume->SetValue(value);
}

void UiUpdaterSettings::ChangeVolumeSFX(float value) {
  if (sliderSFXVolume) sliderSFXVolume->SetValue(value);
}

void UiUpdaterSettings::ChangeMuteMusic(bool value) {
  if (muteMusic) muteMusic->SetValue(value);
  // Saves the record, not the argument. The relay writes the flag into the record before
  // announcing it, so the save holds the new value; a direct call moves the toggle but stores
  // whatever flag the record already had.
  SaveSettings();
}

void UiUpdaterSettings::ChangeMuteSFX(bool value) {
  if (muteSFX) muteSFX->SetValue(value);
  SaveSettings();
}

void UiUpdaterSettings::ChangeVibration(bool) {
  DataGame* settings = Settings();
  if (vibration && settings) vibration->SetValue(settings->vibration);
  // Runs even when no toggle is assigned, so a call after TriggerVibration stores the inverted
  // flag either way.
  SaveSettings();
}

void UiUpdaterSettings::SaveSettings() {
  // Without a game data manager the request is dropped silently.
  if (auto* data = GameDataManager::Instance()) data->SaveSettings();
}

void UiUpdaterSettings::Describe(TypeBuilder<UiUpdaterSettings>& t) {
  // OnCreated takes the device service with Get() and has no branch for its absence, so the need
  // is declared here.
  t.Needs<IDevice>();
  t.Field("sliderVolume", &UiUpdaterSettings::sliderVolume)
      .Field("sliderSFXVolume", &UiUpdaterSettings::sliderSFXVolume)
      .Field("muteMusic", &UiUpdaterSettings::muteMusic)
      .Field("muteSFX", &UiUpdaterSettings::muteSFX)
      .Field("vibration", &UiUpdaterSettings::vibration)
      .Field("lang", &UiUpdaterSettings::lang)
      .Field("vibrationNote", &UiUpdaterSettings::vibrationNote)
      .Op("TriggerMusicVolume", &UiUpdaterSettings::TriggerMusicVolume)
      .Op("TriggerSFXVolume", &UiUpdaterSettings::TriggerSFXVolume)
      .Op("TriggerMUTEMUSIC", &UiUpdaterSettings::TriggerMUTEMUSIC)
      .Op("TriggerMUTESFX", &UiUpdaterSettings::TriggerMUTESFX)
      .Op("TriggerVibration", &UiUpdaterSettings::TriggerVibration)
      .Op("TriggerLang", &UiUpdaterSettings::TriggerLang)
      .Op("UpdateLang", &UiUpdaterSettings::UpdateLang)
      .Op("ChangeVolumeMusic", &UiUpdaterSettings::ChangeVolumeMusic)
      .Op("ChangeVolumeSFX", &UiUpdaterSettings::ChangeVolumeSFX)
      .Op("ChangeMuteMusic", &UiUpdaterSettings::ChangeMuteMusic)
      .Op("ChangeMuteSFX", &UiUpdaterSettings::ChangeMuteSFX)
      .Op("ChangeVibration", &UiUpdaterSettings::ChangeVibration)
      .Op("Initialize", &UiUpdaterSettings::Initialize)
      .Op("SaveSettings", &UiUpdaterSettings::SaveSettings);
}
