/*
 * Turns a stored language name into a catalogue code and switches the translation to it. The name
 * read at creation and the names announced later both go through Apply. The subscription to
 * changes is made in OnEnabled and dropped in OnDisabled. A separate flag limits the notice about
 * Spanish content to one showing per instance.
 */
#include "settings/language_manager.h"

#include <utility>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/sharing/mobile_services.h"
#include "profile/game_data_manager.h"

namespace {
// Each language under its own name (the settings list's entry) and the device's English one.
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"Español", "es"},  {"Spanish", "es"},   {"English", "en"},   {"Català", "ca"},
    {"Catalan", "ca"},  {"Euskera", "eu"},   {"Basque", "eu"},    {"Galego", "gl"},
    {"Galician", "gl"}, {"Português", "pt"}, {"Portuguese", "pt"}};
}  // namespace

// The match is exact, including case and accents: "Català" gives "ca", while "català" or "French"
// falls through to "es".
std::string_view LanguageManager::CodeOf(std::string_view name) {
  for (auto [known, code] : kNames)
    if (name == known) return code;
  return "es";
}

void LanguageManager::OnCreated() {
  auto* data = GameDataManager::Instance();
  if (!data) {
    Log::Warning("Language: no GameDataManager; the screens stay in Spanish");
    return;
  }
  Apply(data->dataGame.lang.value_or(""));
}

void LanguageManager::OnFirstRun() { object().KeepAcrossScenes(); }

void LanguageManager::OnEnabled() {
  if (auto* data = GameDataManager::Instance())
    changed_ = data->OnChangedLang.Subscribe([this](const std::string& lang) { Apply(lang); });
}

void LanguageManager::OnDisabled() { changed_.Reset(); }

void LanguageManager::Apply(const std::string& name) {
  std::string_view code = CodeOf(name);
  // Two names can share a code, so going from "Español" to "Spanish" switches and logs nothing.
  if (code == Translation::Language()) return;
  Translation::Use(code);
  Log::Info("Language: " + std::string(code));
}

void LanguageManager::NoteSpanishContent() {
  if (contentNoted_ || Translation::Language() == "es") return;
  IMobileServices* kit = Service<IMobileServices>::Find();
  if (!kit) return;
  // Set only once a service was found, so a call made without one leaves the notice for a later
  // call.
  contentNoted_ = true;
  kit->ShowNotice(N_("Los retos del juego están en español."), 6.0);
}

void LanguageManager::Describe(TypeBuilder<LanguageManager>&) {}
