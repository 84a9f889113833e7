/*
 * Drives the settings screen through its widgets and checks the three places a change can reach:
 * the mixer, the live record and the stored record. A widget reports to the screen, which passes
 * sound changes to the relay; the relay applies them and announces them, and an open screen
 * follows those announcements. Mutes are stored at once, while volumes, vibration and language
 * wait for SaveSettings. The manager and relay are spawned before the screen, which shows their
 * data as it opens.
 */
#include <string>
#include <vector>

#include "engine/log.h"
#include "settings_fixture.h"
#include "toolkit/click_area.h"

namespace {

using SettingsScreenTest = SettingsTest;

TEST_F(SettingsScreenTest, OpensOnTheStoredSettingsAndStoresThemThreeTimes) {
  DataGame settings;
  settings.volume = 0.3f;
  settings.sfxvolume = 0.7f;
  settings.mute = true;
  settings.vibration = true;
  // The record is written straight to the SQLite store, past the counting one, so it does not show
  // up in SettingsWrites. It must be there before the manager is spawned and loads it.
  StoreSettings(settings);
  SpawnManagerAndRelay();
  rt.Step();
  // A baseline taken after the manager and relay have started, so the difference is what opening
  // the screen writes.
  const int before = SettingsWrites();

  SpawnScreen();
  EXPECT_EQ(SettingsWrites() - before, 3) << "vibration, music mute, effects mute";
  EXPECT_FLOAT_EQ(Widget<Slider>("Music")->value(), 0.3f);
  EXPECT_FLOAT_EQ(Widget<Slider>("Effects")->value(), 0.7f);
  EXPECT_TRUE(Widget<Toggle>("MuteMusic")->value());
  EXPECT_FALSE(Widget<Toggle>("MuteEffects")->value());
  EXPECT_TRUE(Widget<Toggle>("Vibration")->value());
  EXPECT_FLOAT_EQ(mixer.MusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(mixer.EffectsVolume(), 0.7f);
  EXPECT_TRUE(mixer.MusicMuted());
  EXPECT_FALSE(mixer.EffectsMuted());
  EXPECT_TRUE(Live().vibration) << "showing the flag does not flip it";
  // The test leaves the language unset and the manager fills it in at start. Copying it lets the
  // whole records be compared, which shows that the three writes changed nothing else.
  settings.lang = Live().lang;
  EXPECT_EQ(Stored(), settings);
}

TEST_F(SettingsScreenTest, ASliderIsHeardAtOnceAndStoredOnlyWhenTheSettingsAreSaved) {
  DataGame settings;
  settings.volume = 0.3f;
  StoreSettings(settings);
  SpawnManagerAndRelay();
  auto* ui = SpawnScreen();
  rt.Step();

  // Setting the value fires the slider's OnValueChanged, which calls TriggerMusicVolume on the
  // screen, the same path a drag takes.
  Widget<Slider>("Music")->SetValue(0.8f);
  Widget<Slider>("Effects")->SetValue(0.1f);
  EXPECT_FLOAT_EQ(mixer.MusicVolume(), 0.8f);
  EXPECT_FLOAT_EQ(Live().volume, 0.8f);
  EXPECT_FLOAT_EQ(mixer.EffectsVolume(), 0.1f);
  EXPECT_FLOAT_EQ(Live().sfxvolume, 0.1f);
  EXPECT_FLOAT_EQ(Stored().volume, 0.3f);
  // 0.5 is the default effects volume, as this test stored only a music volume.
  EXPECT_FLOAT_EQ(Stored().sfxvolume, 0.5f);

  ui->SaveSettings();
  EXPECT_FLOAT_EQ(Stored().volume, 0.8f);
  EXPECT_FLOAT_EQ(Stored().sfxvolume, 0.1f);
}

TEST_F(SettingsScreenTest, AMuteIsStoredAtOnceWhileTheScreenIsOpenAndNotFollowedOnceClosed) {
  auto* relay = SpawnManagerAndRelay();
  SpawnScreen();
  rt.Step();
  int writes = SettingsWrites();

  Widget<Toggle>("MuteMusic")->HandleClick();
  EXPECT_TRUE(mixer.MusicMuted());
  EXPECT_TRUE(Stored().mute);
  Widget<Toggle>("MuteEffects")->HandleClick();
  EXPECT_TRUE(mixer.EffectsMuted());
  EXPECT_TRUE(Stored().mutesfx);
  // One write for each mute, made without a call to SaveSettings.
  EXPECT_EQ(SettingsWrites() - writes, 2);

  // A change from elsewhere shows on the open screen...
  relay->ChangeMusicVolume(0.4f);
  EXPECT_FLOAT_EQ(Widget<Slider>("Music")->value(), 0.4f);
  // ...and no longer once it is closed.
  screen->SetActive(false);
  // Counted again after the close, so a write made by closing the screen is not blamed on the
  // relay calls below.
  writes = SettingsWrites();
  relay->ChangeMuteMusic(false);
  relay->ChangeSFXVolume(0.9f);
  // The widgets keep what they last showed: music still muted although the relay has just unmuted
  // it, and effects at 0.5 although the relay now holds 0.9.
  EXPECT_TRUE(Widget<Toggle>("MuteMusic")->value());
  EXPECT_FLOAT_EQ(Widget<Slider>("Effects")->value(), 0.5f);
  // The relay stores nothing itself. With the screen closed, a mute changes the live record and no
  // more.
  EXPECT_EQ(SettingsWrites(), writes);
}

TEST_F(SettingsScreenTest, VibrationIsAStoredFlagTheToggleOnlyShows) {
  SpawnManagerAndRelay();
  auto* ui = SpawnScreen();
  rt.Step();
  auto* toggle = Widget<Toggle>("Vibration");
  int writes = SettingsWrites();

  ui->ChangeVibration(true);  // the argument is not used: the stored flag is off
  EXPECT_FALSE(toggle->value());
  EXPECT_FALSE(Live().vibration);
  // The call writes once even though the flag was off before and stays off.
  EXPECT_EQ(SettingsWrites() - writes, 1);

  writes = SettingsWrites();
  ui->TriggerVibration();
  EXPECT_TRUE(Live().vibration);
  // The second flip brings the flag back to off, level with the toggle. The tap below needs that,
  // because it flips the toggle and the flag separately and both must end up on.
  ui->TriggerVibration();
  EXPECT_FALSE(Live().vibration);
  EXPECT_EQ(SettingsWrites(), writes) << "flipping stores nothing";

  // A tap flips the toggle and the flag together; the close of the screen stores it.
  ASSERT_TRUE(ClickObject(toggle->object()));
  EXPECT_TRUE(toggle->value());
  EXPECT_TRUE(Live().vibration);
  EXPECT_FALSE(Stored().vibration);
  ui->SaveSettings();
  EXPECT_TRUE(Stored().vibration);
}

TEST_F(SettingsScreenTest, AChosenLanguageReachesBothRecordsAndIsAnnouncedAndStoredOnSave) {
  SpawnManagerAndRelay();
  auto* ui = SpawnScreen();
  rt.Step();
  std::vector<std::string> announced;
  auto sub =
      GameDataManager::Instance()->OnChangedLang.Subscribe([&](const std::string& l) { announced.push_back(l); });
  // The language present after the first start is remembered rather than written out, because it
  // depends on the device.
  const std::optional<std::string> before = Stored().lang;

  Widget<PopupList>("Language")->SetValue("Català");
  EXPECT_EQ(Live().lang, "Català");
  EXPECT_EQ(GameDataManager::Instance()->dataPlayer.lang, "Català");
  EXPECT_EQ(announced, std::vector<std::string>{"Català"});
  EXPECT_EQ(Stored().lang, before);
  ui->SaveSettings();
  EXPECT_EQ(Stored().lang, "Català");

  Widget<PopupList>("Language")->SetValue("English");
  ui->UpdateLang();  // the same as the list's own report
  // The list's own report and the direct UpdateLang call each announce English. Choosing the same
  // language again is not filtered out.
  EXPECT_EQ(announced, (std::vector<std::string>{"Català", "English", "English"}));
}

TEST_F(SettingsScreenTest, TheListShowsTheStoredLanguageWithoutChangingIt) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // A first start holds the device language in the platform's English name; the texts are Spanish,
  // the list's first entry, whatever language it does not offer.
  const Case cases[] = {{"Català", "Català"}, {"Spanish", "Español"}, {"Klingon", "Español"}, {"", "Español"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    DataGame settings;
    settings.lang = c.stored;
    StoreSettings(settings);
    SpawnManagerAndRelay();
    int announced = 0;
    // Subscribed before the screen is spawned, so an announcement made while it opens would be
    // counted.
    auto sub = GameDataManager::Instance()->OnChangedLang.Subscribe([&](const std::string&) { ++announced; });
    SpawnScreen();
    EXPECT_EQ(Widget<PopupList>("Language")->value(), c.shown);
    // What is shown and what is kept may differ: with "Klingon" stored, the list shows "Español"
    // and the record still says "Klingon".
    EXPECT_EQ(Live().lang, c.stored);
    EXPECT_EQ(announced, 0);
    // The runtime is shared by all the cases, so the three objects are removed and a step is run
    // before the next round loads its own record.
    for (Object* o : {screen, &GameDataManager::Instance()->object(), &UpdaterSoundManager::Instance()->object()})
      Object::Destroy(o);
    rt.Step();
  }
}

TEST_F(SettingsScreenTest, WithoutTheRelayChangesAreNotAppliedAndClosingIsHarmless) {
  SpawnManagerAndRelay();
  SpawnScreen();
  rt.Step();
  Object::Destroy(&UpdaterSoundManager::Instance()->object());
  rt.Step();
  LogCapture log;
  Widget<Slider>("Music")->SetValue(0.9f);
  // The mixer stays at the default 0.5: the slider moved to 0.9, but no relay was there to apply
  // it, and one log line says so.
  EXPECT_FLOAT_EQ(mixer.MusicVolume(), 0.5f);
  EXPECT_EQ(log.Count("no UpdaterSoundManager"), 1);
  // These steps have no expectation of their own. The check is that closing and destroying the
  // screen without a relay reaches the end of the test.
  screen->SetActive(false);
  Object::Destroy(screen);
  rt.Step();
}

}  // namespace
