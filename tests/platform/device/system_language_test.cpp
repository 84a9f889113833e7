/*
 * Checks how a locale name becomes an English language name, first for names passed in directly,
 * then for names read from the process environment. The second test changes real environment
 * variables, so a guard object saves them first and restores them when the test ends.
 */
#include "platform/device/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

TEST(SystemLanguage, LocaleNamesGiveTheEnumerationsEnglishNames) {
  struct Case {
    const char* locale;
    const char* name;
  };
  // Encoding, modifier and letter case do not affect the result, and either separator works.
  // Chinese alone depends on what follows the language: CN, SG or Hans give Simplified, TW, HK or
  // Hant give Traditional, and a bare zh stays plain Chinese.
  const Case cases[] = {
      {"es_ES.UTF-8", "Spanish"},
      {"es_MX", "Spanish"},
      {"es", "Spanish"},
      {"ca_ES.UTF-8@valencia", "Catalan"},
      {"en_US.ISO-8859-1", "English"},
      {"pt-BR", "Portuguese"},
      {"DE_de.utf8", "German"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"nn_NO", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"},
      {"hr_HR", "SerboCroatian"},
      {"he_IL", "Hebrew"},
      {"iw_IL", "Hebrew"},
      {"eu_ES", "Basque"},
      {"gl_ES.UTF-8", "Galician"},
      {"fo_FO", "Faroese"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_SG", "ChineseSimplified"},
      {"zh_TW.Big5", "ChineseTraditional"},
      {"zh_HK", "ChineseTraditional"},
      {"zh-Hant-TW", "ChineseTraditional"},
      {"zh-Hans", "ChineseSimplified"},
      {"zh", "Chinese"},
      {"Spanish_Spain.1252", "Spanish"},
      {"C", "Unknown"},
      {"C.UTF-8", "Unknown"},
      {"POSIX", "Unknown"},
      {"tlh_KX", "Unknown"},
      {"", "Unknown"},
      {"_ES", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.name) << c.locale;
}

// Sets or clears the three locale variables for one test and puts the old values back.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      // The value is copied because a later setenv or unsetenv may invalidate the pointer from
      // getenv.
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // A null value removes the variable, while an empty string leaves it set but empty; the cases
  // need both states.
  static void Set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  std::optional<std::string> saved_[3];
};

TEST(SystemLanguage, TheFirstSetVariableOfLcAllLcMessagesLangDecides) {
  // Must be built before the first Set, or the values saved would be the test's own.
  LocaleEnvironment env;
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* name;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "de_DE", "it_IT", "French"},
      {nullptr, "de_DE", "it_IT", "German"},
      {"", "", "it_IT", "Italian"},  // set but empty counts as not set
      {nullptr, nullptr, "ja_JP.UTF-8", "Japanese"},
      {nullptr, nullptr, nullptr, "Unknown"},
  };
  // Each row writes all three variables, so nothing carries over from the row before.
  for (const auto& c : cases) {
    LocaleEnvironment::Set("LC_ALL", c.all);
    LocaleEnvironment::Set("LC_MESSAGES", c.messages);
    LocaleEnvironment::Set("LANG", c.lang);
    EXPECT_EQ(SystemLanguageFromEnvironment(), c.name) << c.name;
  }
}

}  // namespace
