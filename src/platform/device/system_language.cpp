/*
 * Turns a locale string into an English language name. SystemLanguageFromEnvironment picks the
 * variable to read and passes its value to SystemLanguageFromLocale, which strips the string down
 * to language, territory and modifier, then looks the language up first among the full names and
 * then among the codes. Only the Chinese codes use the territory and modifier; whatever matches
 * nothing gives "Unknown".
 */
#include "platform/device/system_language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // Taking unsigned char matters: tolower is undefined for negative values, which plain char can
  // hold for non-ASCII bytes.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// ISO 639 codes (and the retired ones old systems still set) to the names.
constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},       {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},
    {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},
    {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},
    {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},
    {"no", "Norwegian"},     {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},      {"mo", "Romanian"},      {"ru", "Russian"},
    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
    {"sk", "Slovak"},        {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
    {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
    {"cmn", "Chinese"},      {"gl", "Galician"},
};

// The enumeration's own spellings, accepted as a locale's language part ("Spanish_Spain.1252").
constexpr std::string_view kNames[] = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Galician"};

// Chinese is told apart by script or, failing that, by region.
std::string Chinese(const std::string& territory, const std::string& modifier) {
  // The script is tested before any region, so "zh-Hans-HK" is simplified although Hong Kong alone
  // means traditional. In "zh_Hant" the script is the only part after the language and arrives as
  // the territory, hence both tests.
  if (modifier == "hans" || territory == "hans") return "ChineseSimplified";
  if (modifier == "hant" || territory == "hant") return "ChineseTraditional";
  if (territory == "cn" || territory == "sg" || territory == "my") return "ChineseSimplified";
  if (territory == "tw" || territory == "hk" || territory == "mo") return "ChineseTraditional";
  return "Chinese";
}

}  // namespace

// "es_ES.UTF-8@euro" loses "@euro", then ".UTF-8", and splits into language "es" and territory
// "es", which gives "Spanish".
std::string SystemLanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier], with '-' accepted for '_' (BCP 47 style).
  std::string_view rest = locale;
  std::string modifier;
  // The modifier comes off before the codeset because it follows it: cutting at the dot first
  // would throw it away too.
  if (auto at = rest.find('@'); at != std::string_view::npos) {
    modifier = Lower(rest.substr(at + 1));
    rest = rest.substr(0, at);
  }
  if (auto dot = rest.find('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
  std::string_view language = rest;
  std::string territory;
  if (auto sep = rest.find_first_of("_-"); sep != std::string_view::npos) {
    language = rest.substr(0, sep);
    territory = Lower(rest.substr(sep + 1));
    // "zh-Hant-TW": the script comes first.
    if (auto next = territory.find_first_of("_-"); next != std::string::npos) {
      // For "zh-Hant-TW" the territory is "hant-tw" at this point; it becomes "tw", and "hant"
      // moves to the modifier unless an "@" part already filled that.
      std::string script = territory.substr(0, next);
      territory = territory.substr(next + 1);
      if (modifier.empty()) modifier = script;
    }
  }
  std::string code = Lower(language);
  // Covers an empty locale and one that starts with a separator, a dot or "@".
  if (code.empty()) return "Unknown";

  // Both sides are lowered, so "SPANISH" matches, and the table's own spelling is returned.
  for (std::string_view name : kNames)
    if (Lower(name) == code) return std::string(name);
  for (auto [iso, name] : kCodes) {
    if (iso != code) continue;
    // Reached for "zh" and "cmn", the codes that need the script or region to settle the name.
    if (name == "Chinese") return Chinese(territory, modifier);
    return std::string(name);
  }
  return "Unknown";
}

std::string SystemLanguageFromEnvironment() {
  // Order is precedence, as POSIX has it: LC_ALL overrides LC_MESSAGES, which overrides LANG.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, but the first non-empty one decides even when it names no
    // language: LC_ALL=C gives "Unknown" whatever LANG says.
    if (value && *value) return SystemLanguageFromLocale(value);
  }
  return "Unknown";
}
