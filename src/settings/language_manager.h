#pragma once
// Puts what the screens show into the player's language: the stored one when created (before the
// first frame is drawn), and every language chosen later, as the game data manager announces it
// (OnChangedLang). A language is stored as its name: the settings list's entry ("Català") or, on a
// first start, the device's in English ("Catalan"); a name of none of the six shows Spanish. Comes
// after the game data manager in a scene and is kept across scenes with it. Main loop only.
#include <string>
#include <string_view>

#include "engine/callback.h"
#include "engine/singleton.h"

template <class T>
class TypeBuilder;

class LanguageManager : public Singleton<LanguageManager> {
 public:
  // The catalogue's code of a stored language name: "es", "en", "ca", "eu", "gl" or "pt".
  static std::string_view CodeOf(std::string_view name);

  // The challenges and their videos belong to the Spanish board: the first time one is shown in a
  // run, a player reading another language is told so (a notice, in that language).
  void NoteSpanishContent();

  void OnCreated() override;
  void OnFirstRun() override;
  void OnEnabled() override;
  void OnDisabled() override;

  static void Describe(TypeBuilder<LanguageManager>& t);

 private:
  void Apply(const std::string& name);
  Subscription changed_;
  bool contentNoted_ = false;
};
