// The language the screens show: the stored one from creation on, the device's on a first start, a
// choice on the settings screen at once, and the note that the game's challenges are Spanish.
#include "engine/translation.h"
#include "platform/sharing/recording_mobile_services.h"
#include "settings/language_manager.h"
#include "settings_fixture.h"

namespace {

class LanguageTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(Translation::Open(QB_LOCALE_DIR)); }
  void TearDown() override { Translation::Use("es"); }

  // The game data manager, then the language manager, as the packaged scenes have them.
  LanguageManager* SpawnGameData() {
    rt.Spawn(R"({"objects": [{"name": "GameData", "components": [{"type": "GameDataManager"}]},
                             {"name": "Language", "components": [{"type": "LanguageManager"}]}]})");
    return LanguageManager::Instance();
  }
  void DestroyGameData() {
    Object::Destroy(&GameDataManager::Instance()->object());
    Object::Destroy(&LanguageManager::Instance()->object());
    rt.Step();
  }

  RecordingMobileServices kit;
  ServiceScope<IMobileServices> kitScope{&kit};
};

TEST_F(LanguageTest, TheStoredLanguageOrOnAFirstStartTheDevicesIsShownFromCreation) {
  struct Case {
    std::optional<std::string> stored;  // nothing stored: a first start
    const char* device;
    const char* shown;
  };
  const Case cases[] = {
      {"Català", "Spanish", "ca"},
      {"Euskera", "English", "eu"},
      {"Galego", "Spanish", "gl"},
      {"Português", "Spanish", "pt"},
      {"English", "Catalan", "en"},
      {"Español", "English", "es"},
      // Names the device gave on an earlier first start.
      {"Basque", "Spanish", "eu"},
      {"Klingon", "English", "es"},
      {"", "English", "es"},
      {std::nullopt, "Catalan", "ca"},
      {std::nullopt, "Galician", "gl"},
      {std::nullopt, "Portuguese", "pt"},
      {std::nullopt, "French", "es"},
      {std::nullopt, "Unknown", "es"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(nothing stored)") + " on a " + c.device + " device");
    Translation::Use("es");
    sqlite.Delete("setdat");
    if (c.stored) {
      DataGame settings;
      settings.lang = *c.stored;
      StoreSettings(settings);
    }
    rt.device.language = c.device;
    SpawnGameData();
    // Before any frame: the first one drawn is already in the language.
    EXPECT_EQ(Translation::Language(), c.shown);
    DestroyGameData();
  }
}

TEST_F(LanguageTest, AnEntryChosenOnTheSettingsScreenShowsAtOnceAndIsStoredWhenTheScreenSaves) {
  SpawnGameData();
  SpawnManagerAndRelay();
  auto* ui = SpawnScreen();
  rt.Step();
  ASSERT_EQ(Translation::Language(), "es");
  Widget<PopupList>("Language")->HandleClick();  // the next entry: English
  EXPECT_EQ(Translation::Language(), "en");
  EXPECT_EQ(Translation::Translate("Ajustes"), "Settings");
  Widget<PopupList>("Language")->HandleClick();
  EXPECT_EQ(Translation::Language(), "ca");
  EXPECT_NE(Stored().lang, "Català") << "stored only when the settings are saved";
  ui->SaveSettings();
  EXPECT_EQ(Stored().lang, "Català");

  // A manager switched off follows no more choices.
  LanguageManager::Instance()->SetEnabled(false);
  Widget<PopupList>("Language")->HandleClick();
  EXPECT_EQ(Translation::Language(), "ca");
}

TEST_F(LanguageTest, APlayerReadingAnotherLanguageIsToldOnceThatTheChallengesAreSpanish) {
  auto* language = SpawnGameData();
  language->NoteSpanishContent();
  EXPECT_TRUE(kit.notices.empty()) << "nothing to tell a Spanish table";
  GameDataManager::Instance()->UpdateLang("English");
  language->NoteSpanishContent();
  language->NoteSpanishContent();
  GameDataManager::Instance()->UpdateLang("Català");
  language->NoteSpanishContent();
  ASSERT_EQ(kit.notices.size(), 1u);
  // The product's text, which the notice shows in the player's language.
  EXPECT_EQ(kit.notices[0], "Los retos del juego están en español.");
  EXPECT_EQ(Translation::Translate(kit.notices[0]), "Els reptes del joc són en castellà.");
}

}  // namespace
