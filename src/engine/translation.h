#pragma once
// What a player reads, in the language chosen. The texts the app holds, logs and hands to hooks stay
// the product's own Spanish, byte for byte; only what is shown passes through Translate. The
// catalogues are gettext's .mo files (made from po/), read by the C library, glibc or musl alike.
//
// A text with numbers or names inside is made with Phrase: its pattern ("Lvl %d") is what the
// catalogues translate, and Translate recognises a text the pattern made ("Lvl 4"). Thread-safe.
#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace Translation {

// The languages with a catalogue; Spanish, the language every text is written in, first.
inline constexpr std::array<std::string_view, 6> kLanguages = {"es", "en", "ca", "eu", "gl", "pt"};

// Reads the catalogues from `folder` (LL/LC_MESSAGES/quimbaro.mo), in Spanish. Call at start-up
// before other threads run: glibc takes the language from the environment. Until then, and where
// a catalogue is missing, texts show as they are. False (logged) when `folder` holds none.
bool Open(const std::filesystem::path& folder);
// Shows texts in `language`, a code of kLanguages (anything else is Spanish), from now on.
void Use(std::string_view language);
std::string Language();
// Moves at every change of language: caches of shown texts key by it.
uint64_t Generation();

// `text` as shown in the language in use. `known`, when given, tells whether the catalogue has it:
// as a text of its own, or made by a pattern it has. A text it does not know shows as it is.
std::string Translate(std::string_view text, bool* known = nullptr);

}  // namespace Translation

// Marks a literal as a text a player reads, for the extraction (tools/texts.py); it stays itself.
constexpr const char* N_(const char* text) { return text; }

// One value put into a Phrase: a whole number or a text.
class PhraseArg {
 public:
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  PhraseArg(T value) : text_(std::to_string(value)) {}  // NOLINT(google-explicit-constructor)
  PhraseArg(std::string_view text) : text_(text) {}     // NOLINT(google-explicit-constructor)
  PhraseArg(const std::string& text) : text_(text) {}   // NOLINT(google-explicit-constructor)
  PhraseArg(const char* text) : text_(text) {}          // NOLINT(google-explicit-constructor)
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The text `pattern` makes with `args` in its places: "%d" a whole number, "%s" a text (a name, or a
// text the catalogue translates on its own), "%%" a percent sign. Phrase("Lvl %d", {4}) is "Lvl 4".
// The pattern is remembered for Translate; give a string literal, which the extraction finds.
std::string Phrase(std::string_view pattern, std::initializer_list<PhraseArg> args);
