// Registers the settings screen's component types.
#include "settings/components.h"

#include "engine/registry.h"
#include "settings/language_manager.h"
#include "settings/ui_updater_settings.h"
#include "settings/updater_sound_manager.h"

// Each type is registered under a string equal to its class name; renaming a class does not change
// that string.
void RegisterSettingsComponents() {
  Registry::Add<UpdaterSoundManager>("UpdaterSoundManager");
  Registry::Add<UiUpdaterSettings>("UiUpdaterSettings");
  Registry::Add<LanguageManager>("LanguageManager");
}
