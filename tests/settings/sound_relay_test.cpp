/*
 * Tests the relay between the settings and the audio service without a settings screen. A Change
 * call sets the mixer, then the live record, then tells its listeners, and writes nothing to the
 * store. Initialize sends the loaded settings down the same path, and a start does so without
 * being asked. The manager is spawned along with the relay because it holds the record the relay
 * reads and updates.
 */
#include <functional>
#include <string>
#include <vector>

#include "settings_fixture.h"

namespace {

using SoundRelayTest = SettingsTest;

TEST_F(SoundRelayTest, EachChangeReachesTheAudioServiceThenTheRecordThenItsListeners) {
  auto* relay = SpawnManagerAndRelay();
  ASSERT_TRUE(relay);
  // The fields start at -1, which no case expects, so a listener that was never called cannot pass
  // by chance.
  struct Seen {
    double audio = -1, record = -1, announced = -1;
    int calls = 0;
  };
  struct Case {
    const char* name;
    std::function<Subscription(Seen&)> listen;
    std::function<void()> change;
    double expected;
  };
  // Each listener reads the audio service and the record as they are when it is called.
  const Case cases[] = {
      {"music volume",
       [&](Seen& s) {
         // The listener replaces the whole snapshot and carries the call count over, so being
         // called twice would show as 2.
         return relay->OnChangeMusicVolume.Subscribe([&](float v) {
           s = {mixer.MusicVolume(), Live().volume, v, s.calls + 1};
         });
       },
       [&] { relay->ChangeMusicVolume(0.25f); }, 0.25},
      {"effects volume",
       [&](Seen& s) {
         return relay->OnChangeSFXVolume.Subscribe([&](float v) {
           s = {mixer.EffectsVolume(), Live().sfxvolume, v, s.calls + 1};
         });
       },
       [&] { relay->ChangeSFXVolume(0.7f); }, 0.7},
      {"music mute",
       [&](Seen& s) {
         return relay->OnChangeMuteMusic.Subscribe([&](bool v) {
           s = {double(mixer.MusicMuted()), double(Live().mute), double(v), s.calls + 1};
         });
       },
       [&] { relay->ChangeMuteMusic(true); }, 1},
      {"effects mute",
       [&](Seen& s) {
         return relay->OnChangeMuteSFX.Subscribe([&](bool v) {
           s = {double(mixer.EffectsMuted()), double(Live().mutesfx), double(v), s.calls + 1};
         });
       },
       [&] { relay->ChangeMuteSFX(true); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the subscriptions, whose listeners write into them, so they are destroyed
    // after them.
    Seen first, second;
    // With two listeners, the second shows that the audio service and the record were both up to
    // date before either was called.
    Subscription a = c.listen(first), b = c.listen(second);
    c.change();
    for (const Seen* s : {&first, &second}) {
      EXPECT_EQ(s->calls, 1);
      // Compared with a tolerance because the values pass through float: 0.7f widened to double
      // differs from 0.7 by about 0.00000001.
      EXPECT_NEAR(s->audio, c.expected, 1e-6);
      EXPECT_NEAR(s->record, c.expected, 1e-6);
      EXPECT_NEAR(s->announced, c.expected, 1e-6);
    }
  }
  EXPECT_EQ(SettingsWrites(), 0) << "the relay stores nothing";
  // No record was ever saved, so Stored falls back to a default one, although the live record now
  // holds all four changes.
  EXPECT_EQ(Stored(), DataGame{});
}

TEST_F(SoundRelayTest, AMuteWithNobodyListeningStillMutesAndIsRecorded) {
  auto* relay = SpawnManagerAndRelay();
  relay->ChangeMuteSFX(true);
  // The relay mutes the mixer itself, so the effect does not depend on a subscriber.
  EXPECT_TRUE(mixer.EffectsMuted());
  EXPECT_FALSE(mixer.MusicMuted());
  EXPECT_TRUE(Live().mutesfx);
  EXPECT_EQ(SettingsWrites(), 0);
}

TEST_F(SoundRelayTest, InitializeAppliesTheStoredSettingsInOrder) {
  DataGame settings;
  settings.volume = 0.3f;
  settings.sfxvolume = 0.6f;
  settings.mute = true;
  StoreSettings(settings);
  auto* relay = SpawnManagerAndRelay();
  std::vector<std::string> order;
  auto a = relay->OnChangeMusicVolume.Subscribe([&](float v) { order.push_back("music " + std::to_string(v)); });
  auto b = relay->OnChangeSFXVolume.Subscribe([&](float v) { order.push_back("effects " + std::to_string(v)); });
  auto c = relay->OnChangeMuteMusic.Subscribe([&](bool v) { order.push_back(v ? "music muted" : "music on"); });
  auto d = relay->OnChangeMuteSFX.Subscribe([&](bool v) { order.push_back(v ? "effects muted" : "effects on"); });
  // The listeners were attached after the spawn, so the list holds what this explicit call
  // announces: music volume, effects volume, music mute, effects mute. Unchanged values are
  // announced too, hence "effects on".
  relay->Initialize();
  EXPECT_EQ(order, (std::vector<std::string>{"music 0.300000", "effects 0.600000", "music muted", "effects on"}));
  EXPECT_FLOAT_EQ(mixer.MusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(mixer.EffectsVolume(), 0.6f);
  EXPECT_TRUE(mixer.MusicMuted());
  EXPECT_FALSE(mixer.EffectsMuted());
}

TEST_F(SoundRelayTest, TheStoredSettingsAreHeardFromTheFirstFrameWithoutTheScreen) {
  // The defaults first: both volumes at 0.5, nothing muted.
  mixer.SetMusicVolume(1);
  // The mixer is first moved away from the defaults. The checks after the step can then pass only
  // if the start really applied 0.5 and unmuted the effects.
  mixer.SetEffectsMute(true);
  SpawnManagerAndRelay();
  rt.Step();
  EXPECT_FLOAT_EQ(mixer.MusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(mixer.EffectsVolume(), 0.5f);
  EXPECT_FALSE(mixer.MusicMuted());
  EXPECT_FALSE(mixer.EffectsMuted());

  // A second start in the same runtime: the old manager and relay are removed and a step is run,
  // then a new pair is spawned to load the new record.
  Object::Destroy(&GameDataManager::Instance()->object());
  Object::Destroy(&UpdaterSoundManager::Instance()->object());
  rt.Step();
  DataGame settings;
  settings.volume = 0.2f;
  settings.mutesfx = true;
  StoreSettings(settings);
  SpawnManagerAndRelay();
  rt.Step();
  EXPECT_FLOAT_EQ(mixer.MusicVolume(), 0.2f);
  EXPECT_TRUE(mixer.EffectsMuted());
  // StoreSettings bypasses the counting store, so zero means that neither start wrote the
  // settings.
  EXPECT_EQ(SettingsWrites(), 0);
}

}  // namespace
