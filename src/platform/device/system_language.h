#pragma once
// The device language from the environment's locale, as the English name the engine's language
// enumeration uses ("Spanish", "ChineseTraditional"); "Unknown" when it cannot tell.
#include <string>
#include <string_view>

// Looks at LC_ALL, LC_MESSAGES and LANG, in that order; the first one set and not empty decides.
std::string SystemLanguageFromEnvironment();
// One locale name: "es_ES.UTF-8", "pt-BR", "zh_TW", "de", "Spanish_Spain.1252".
std::string SystemLanguageFromLocale(std::string_view locale);
