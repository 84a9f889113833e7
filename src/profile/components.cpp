// Registers the profile's component types.
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "profile/info_player_top_bar_manager.h"
#include "profile/panel_debug.h"
#include "profile/privacy_policy_controller.h"
#include "profile/ui_data_credits.h"
#include "profile/ui_data_experience.h"
#include "profile/ui_data_premium_credits.h"
#include "profile/ui_data_rank.h"
#include "profile/ui_rank_up.h"

// Pairs each component type with its class name as text, and needs the full type, hence the
// headers above. ProfileDisplay has no entry: it is a template with pure virtual functions, so no
// object of it can exist by itself.
void RegisterProfileComponents() {
  Registry::Add<GameDataManager>("GameDataManager");
  Registry::Add<UiDataCredits>("UiDataCredits");
  Registry::Add<UiDataPremiumCredits>("UiDataPremiumCredits");
  Registry::Add<UiDataExperience>("UiDataExperience");
  Registry::Add<UiDataRank>("UiDataRank");
  Registry::Add<UiRankUp>("UiRankUp");
  Registry::Add<InfoPlayerTopBarManager>("InfoPlayerTopBarManager");
  Registry::Add<PanelDebug>("PanelDebug");
  Registry::Add<PrivacyPolicyController>("PrivacyPolicyController");
}
