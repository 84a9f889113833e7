/*
 * Moves the player record by fixed steps through the game data manager, and opens or closes the
 * panel. One flag shared by all panels, set during static initialisation from the build type and
 * environment, decides whether the entry button appears and whether Show works. The step
 * operations never look at it.
 */
#include "profile/panel_debug.h"

#include <cstdlib>
#include <string_view>

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "profile/saturating.h"

namespace {
// Debug builds always show it; a release build when QUIMBARO_DEBUG_PANEL=1 or the app says so.
bool StartsAllowed() {
#ifdef NDEBUG
  const char* setting = std::getenv("QUIMBARO_DEBUG_PANEL");
  // Only the exact text 1 counts: an unset variable, an empty one or "true" leaves the panel off.
  return setting && std::string_view(setting) == "1";
#else
  return true;
#endif
}
bool allowed = StartsAllowed();
}  // namespace

bool PanelDebug::Allowed() { return allowed; }
// Changes only the flag. The entry button takes it once in OnCreated, while Show reads it on each
// call.
void PanelDebug::SetAllowed(bool on) { allowed = on; }

void PanelDebug::OnCreated() {
  if (entry) entry->SetActive(allowed);
  if (content) content->SetActive(false);
}

void PanelDebug::AddRank() {
  if (auto* data = GameDataManager::Instance()) {
    // The new rank is stored before UpdateRank receives it: 3 becomes 4 and 4 is passed on. At
    // int's maximum it stays put.
    data->dataPlayer.rank = SaturatingAdd(data->dataPlayer.rank, 1);
    data->UpdateRank(data->dataPlayer.rank);
  }
}

void PanelDebug::AddCredits() {
  if (auto* data = GameDataManager::Instance()) data->UpdateCredits(10);
}

void PanelDebug::AddPC() {
  if (auto* data = GameDataManager::Instance()) data->UpdatePremiumCredits(10);
}

void PanelDebug::AddExp() {
  if (auto* data = GameDataManager::Instance()) data->UpdateExperience(50);
}

void PanelDebug::Reset() {
  if (auto* data = GameDataManager::Instance()) data->dataPlayer.rank = 0;
}

void PanelDebug::Show() {
  if (content && allowed) content->SetActive(true);
}

void PanelDebug::Hide() {
  if (content) content->SetActive(false);
}

void PanelDebug::Describe(TypeBuilder<PanelDebug>& t) {
  t.Field("entry", &PanelDebug::entry)
      .Field("content", &PanelDebug::content)
      .Op("AddRank", &PanelDebug::AddRank)
      .Op("AddCredits", &PanelDebug::AddCredits)
      .Op("AddPC", &PanelDebug::AddPC)
      .Op("AddExp", &PanelDebug::AddExp)
      .Op("Reset", &PanelDebug::Reset)
      .Op("Show", &PanelDebug::Show)
      .Op("Hide", &PanelDebug::Hide);
}
