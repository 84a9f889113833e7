// The relay on the real mixer, heard through SDL's disk driver: what the players hear, measured.
#include <gtest/gtest.h>

#include <optional>

#include "platform/audio/mixer/mixer_audio.h"
#include "platform/savegame/temp_save_game.h"
#include "profile/components.h"
#include "settings/components.h"
#include "settings/updater_sound_manager.h"
#include "support/disk_mix.h"
#include "support/runtime.h"

namespace {

TEST(SoundSettingsMix, EffectsAtHalfVolumePeakAtHalfAndMutedEffectsAreSilent) {
  RegisterProfileComponents();
  RegisterSettingsComponents();
  TempSaveGame save;
  DiskMix mix("settings");
  std::optional<MixerAudio> mixer(std::in_place, QB_ASSETS_DIR);
  ASSERT_TRUE(mixer->IsOpen());
  TestRuntime rt;
  ServiceScope<IAudio> audio(&*mixer);
  rt.Spawn(R"({"objects": [{"name": "GameData", "components": [{"type": "GameDataManager"}]},
                           {"name": "Sound", "components": [{"type": "UpdaterSoundManager"}]}]})");
  auto* relay = UpdaterSoundManager::Instance();
  ASSERT_TRUE(relay);

  // Three plays of the same cue, each in a window of its own longer than the cue (0.78 s).
  const std::size_t window = DiskMix::Bytes(1.2);
  std::size_t starts[3];
  relay->ChangeSFXVolume(1.0f);
  for (int i = 0; i < 3; ++i) {
    if (i == 1) relay->ChangeSFXVolume(0.5f);
    if (i == 2) relay->ChangeMuteSFX(true);
    starts[i] = mix.Written();
    mixer->PlaySound("found");
    ASSERT_TRUE(mix.WaitFor(starts[i] + window));
  }
  const std::size_t end = mix.Written();
  mixer.reset();  // closes the device: the file is complete

  const double full = DiskMix::Peak(mix.Samples(starts[0], starts[1]));
  const double half = DiskMix::Peak(mix.Samples(starts[1], starts[2]));
  const double muted = DiskMix::Peak(mix.Samples(starts[2], end));
  ASSERT_GT(full, 0.1) << "the cue is heard at full volume";
  EXPECT_NEAR(half / full, 0.5, 0.03);
  EXPECT_EQ(muted, 0.0);
}

}  // namespace
