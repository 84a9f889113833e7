/*
 * Gives the sound settings a single route, whoever changes them. The four Change methods share one
 * order of steps, and Initialize feeds the record's own values through them. Without a game data
 * manager a change is still heard and announced, but not recorded.
 */
#include "settings/updater_sound_manager.h"

#include "engine/registry.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "profile/game_data_manager.h"

namespace {
IAudio& Audio() { return Service<IAudio>::Get(); }

// The live settings, reached afresh at every call: the record belongs to the game data manager.
DataGame* Settings() {
  auto* data = GameDataManager::Instance();
  return data ? &data->dataGame : nullptr;
}
}  // namespace

void UpdaterSoundManager::ChangeMusicVolume(float val) {
  Audio().SetMusicVolume(val);
  if (DataGame* s = Settings()) s->volume = val;
  OnChangeMusicVolume.Invoke(val);
}

void UpdaterSoundManager::ChangeSFXVolume(float val) {
  Audio().SetEffectsVolume(val);
  if (DataGame* s = Settings()) s->sfxvolume = val;
  OnChangeSFXVolume.Invoke(val);
}

void UpdaterSoundManager::ChangeMuteMusic(bool val) {
  Audio().SetMusicMute(val);
  // Written before the announcement, because the settings screen saves the record as soon as it
  // hears of a mute change and would otherwise store the old value.
  if (DataGame* s = Settings()) s->mute = val;
  OnChangeMuteMusic.Invoke(val);
}

void UpdaterSoundManager::ChangeMuteSFX(bool val) {
  Audio().SetEffectsMute(val);
  if (DataGame* s = Settings()) s->mutesfx = val;
  OnChangeMuteSFX.Invoke(val);
}

void UpdaterSoundManager::Initialize() {
  DataGame* s = Settings();
  if (!s) return;
  // Reads and rewrites the same field, so the record does not change here.
  ChangeMusicVolume(s->volume);
  ChangeSFXVolume(s->sfxvolume);
  ChangeMuteMusic(s->mute);
  ChangeMuteSFX(s->mutesfx);
}

void UpdaterSoundManager::Describe(TypeBuilder<UpdaterSoundManager>& t) {
  t.Needs<IAudio>();
  t.Op("ChangeMusicVolume", &UpdaterSoundManager::ChangeMusicVolume)
      .Op("ChangeSFXVolume", &UpdaterSoundManager::ChangeSFXVolume)
      .Op("ChangeMuteMusic", &UpdaterSoundManager::ChangeMuteMusic)
      .Op("ChangeMuteSFX", &UpdaterSoundManager::ChangeMuteSFX)
      .Op("Initialize", &UpdaterSoundManager::Initialize);
}
