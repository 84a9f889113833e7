// The shown text through the real catalogues (po/ compiled by the build): switching languages while
// running, patterns with numbers and names, and what stays as it is.
#include "engine/translation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class TranslationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(Translation::Open(QB_LOCALE_DIR)); }
  void TearDown() override { Translation::Use("es"); }
};

TEST_F(TranslationTest, EveryLanguageShowsItsOwnTextAndSwitchesBackAndForthWhileRunning) {
  struct Case {
    const char* language;
    const char* using_;
    const char* settings;
  };
  const Case cases[] = {{"es", "En uso", "Ajustes"}, {"en", "In use", "Settings"},
                        {"ca", "En ús", "Ajustos"},  {"eu", "Erabiltzen", "Ezarpenak"},
                        {"gl", "En uso", "Axustes"}, {"pt", "Em uso", "Definições"}};
  // Twice round, so a language met again is not answered from what the one before looked up.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      Translation::Use(c.language);
      EXPECT_EQ(Translation::Language(), c.language);
      EXPECT_EQ(Translation::Translate("using"), c.using_) << c.language;
      EXPECT_EQ(Translation::Translate("Ajustes"), c.settings) << c.language;
    }
  }
}

TEST_F(TranslationTest, ATextTheCatalogueDoesNotHaveShowsAsItIsAndSaysSo) {
  Translation::Use("en");
  bool known = true;
  EXPECT_EQ(Translation::Translate("El camarero despistado", &known), "El camarero despistado");
  EXPECT_FALSE(known);
  EXPECT_EQ(Translation::Translate("Tienda", &known), "Shop");
  EXPECT_TRUE(known);
  EXPECT_EQ(Translation::Translate(""), "");
  // A language without a catalogue is Spanish.
  Translation::Use("fr");
  EXPECT_EQ(Translation::Language(), "es");
  EXPECT_EQ(Translation::Translate("using"), "En uso");
}

TEST_F(TranslationTest, APhraseIsTheTextItsPartsMakeAndTranslatesAsItsPattern) {
  EXPECT_EQ(Phrase("Lvl %d", {4}), "Lvl 4");
  EXPECT_EQ(Phrase("Descargando… %d %%", {40}), "Descargando… 40 %");
  EXPECT_EQ(Phrase("Exp: %d/%d", {0, 100}), "Exp: 0/100");
  struct Case {
    const char* language;
    std::string text;
    const char* shown;
  };
  // What Translate recognises is what a Phrase made in this run.
  const Case cases[] = {
      {"es", Phrase("Lvl %d", {4}), "Nivel 4"},
      {"en", "Lvl 4", "Level 4"},
      {"eu", "Lvl 12", "12. maila"},
      // Words in another order, and a number next to a sign.
      {"eu", Phrase("Puedes cerrar en %d s", {3}), "3 s barru itxi ahal izango duzu"},
      {"en", "Descargando… 40 %", "Downloading… 40 %"},
      {"eu", "Descargando… 40 %", "Deskargatzen… %40"},
      // A %d place takes a whole number only.
      {"en", "Lvl max", "Lvl max"},
      {"es", Phrase("Rank %d is required", {3}), "Necesitas el rango 3"},
  };
  for (const Case& c : cases) {
    Translation::Use(c.language);
    EXPECT_EQ(Translation::Translate(c.text), c.shown) << c.language << ": " << c.text;
  }
}

TEST_F(TranslationTest, ANameInAPhraseStaysAndAPhraseInAPhraseTranslatesWithTheLanguagesDecimalMark) {
  std::string size = Phrase("%s MB", {"12,3"});
  std::string line = Phrase("%s: Listo sin conexión · %s", {"Sílaba", size});
  EXPECT_EQ(line, "Sílaba: Listo sin conexión · 12,3 MB");
  Translation::Use("en");
  EXPECT_EQ(Translation::Translate(line), "Sílaba: ready offline · 12.3 MB");
  Translation::Use("ca");
  EXPECT_EQ(Translation::Translate(line), "Sílaba: a punt sense connexió · 12,3 MB");
  // A Spanish text of the game's own that happens to hold a pattern's fixed words is left alone.
  Translation::Use("en");
  EXPECT_EQ(Translation::Translate("Casa de papel: 12 MB de risas"), "Casa de papel: 12 MB de risas");
}

TEST_F(TranslationTest, AFolderWithoutCataloguesIsRefusedAndTheOpenOnesStay) {
  auto empty = std::filesystem::temp_directory_path() / "qb_no_catalogues";
  std::filesystem::create_directories(empty);
  EXPECT_FALSE(Translation::Open(empty));
  Translation::Use("en");
  EXPECT_EQ(Translation::Translate("Tienda"), "Shop");
  std::filesystem::remove_all(empty);
}

}  // namespace
