#pragma once
// The real audio service (SDL2_mixer on SDL's dummy driver) and a real save-game store, counted,
// with the profile, toolkit and settings types registered. The services outlive the runtime.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/object.h"
#include "platform/audio/mixer/mixer_audio.h"
#include "platform/savegame/temp_save_game.h"
#include "profile/components.h"
#include "profile/game_data_manager.h"
#include "settings/components.h"
#include "settings/ui_updater_settings.h"
#include "settings/updater_sound_manager.h"
#include "support/runtime.h"
#include "toolkit/components.h"
#include "toolkit/popup_list.h"
#include "toolkit/slider.h"
#include "toolkit/toggle.h"

// The real store, counting the records written under each identifier.
class CountingStore : public ISaveGameStore {
 public:
  explicit CountingStore(ISaveGameStore& real) : real_(real) {}
  std::map<std::string, int> writes;

  std::optional<Bytes> Read(const std::string& id) override { return real_.Read(id); }
  bool Write(const std::string& id, const Bytes& bytes) override {
    ++writes[id];
    return real_.Write(id, bytes);
  }
  bool Delete(const std::string& id) override { return real_.Delete(id); }
  std::string KeepAside(const std::string& id) override { return real_.KeepAside(id); }

 private:
  ISaveGameStore& real_;
};

// The manager and the relay of a scene: call Spawn* in this order.
class SettingsTest : public testing::Test {
 protected:
  SettingsTest() {
    RegisterToolkitComponents();
    RegisterProfileComponents();
    RegisterSettingsComponents();
  }

  void StoreSettings(const DataGame& settings) { ASSERT_TRUE(sqlite.Save("setdat", settings)); }
  DataGame Stored() { return sqlite.Load<DataGame>("setdat").value_or(DataGame{}); }
  int SettingsWrites() { return store.writes["setdat"]; }
  DataGame& Live() { return GameDataManager::Instance()->dataGame; }

  UpdaterSoundManager* SpawnManagerAndRelay() {
    rt.Spawn(R"({"objects": [{"name": "GameData", "components": [{"type": "GameDataManager"}]},
                             {"name": "Sound", "components": [{"type": "UpdaterSoundManager"}]}]})");
    return UpdaterSoundManager::Instance();
  }

  // A settings screen wired the way the packaged one is: the sliders, mute toggles and list report
  // their changes; the vibration toggle's click (not its change) flips the flag.
  UiUpdaterSettings* SpawnScreen() {
    screen = rt.Spawn(R"({"name": "Screen",
      "components": [{"type": "UiUpdaterSettings", "sliderVolume": "@./Music", "sliderSFXVolume": "@./Effects",
                      "muteMusic": "@./MuteMusic", "muteSFX": "@./MuteEffects", "vibration": "@./Vibration",
                      "lang": "@./Language"}],
      "children": [
        {"name": "Music", "components": [{"type": "Slider",
           "OnValueChanged": [{"target": "@..", "call": "TriggerMusicVolume"}]}]},
        {"name": "Effects", "components": [{"type": "Slider",
           "OnValueChanged": [{"target": "@..", "call": "TriggerSFXVolume"}]}]},
        {"name": "MuteMusic", "components": [{"type": "Toggle",
           "OnValueChanged": [{"target": "@..", "call": "TriggerMUTEMUSIC"}]}]},
        {"name": "MuteEffects", "components": [{"type": "Toggle",
           "OnValueChanged": [{"target": "@..", "call": "TriggerMUTESFX"}]}]},
        {"name": "Vibration", "components": [{"type": "Toggle"}, {"type": "ClickArea"},
           {"type": "Button", "OnClick": [{"target": "@..", "call": "TriggerVibration"}]}]},
        {"name": "Language", "components": [{"type": "PopupList", "items": ["Español", "English", "Català"],
           "OnValueChanged": [{"target": "@..", "call": "TriggerLang"}]}]}]})")[0];
    return screen->GetComponent<UiUpdaterSettings>();
  }
  template <class W>
  W* Widget(const std::string& name) {
    return screen->FindChild(name)->GetComponent<W>();
  }

  TempFolder folder;
  SqliteSaveGameStore sqlite{SqliteSaveGameStore::FileInFolder(folder.Path())};
  CountingStore store{sqlite};
  ServiceScope<ISaveGameStore> storeScope{&store};
  MixerAudio mixer{QB_ASSETS_DIR};
  TestRuntime rt;
  ServiceScope<IAudio> audioScope{&mixer};  // in place of the runtime's recorder
  Object* screen = nullptr;
};
