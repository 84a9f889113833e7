/*
 * Copies the credit and premium-credit balances from the live player record to two labels. Each
 * call takes one snapshot and nothing here subscribes to changes, so a later balance stays
 * invisible until RefreshInfo runs again.
 */
#include "profile/info_player_top_bar_manager.h"

#include <string>

#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"

void InfoPlayerTopBarManager::OnEnabled() { RefreshInfo(); }

void InfoPlayerTopBarManager::RefreshInfo() {
  auto* data = GameDataManager::Instance();
  // Without a manager both labels keep their last text.
  if (!data) return;
  if (creditsText) creditsText->SetText(std::to_string(data->dataPlayer.credits));
  if (premiumCreditsText) premiumCreditsText->SetText(std::to_string(data->dataPlayer.premiumcredits));
}

void InfoPlayerTopBarManager::Describe(TypeBuilder<InfoPlayerTopBarManager>& t) {
  t.Field("creditsText", &InfoPlayerTopBarManager::creditsText)
      .Field("premiumCreditsText", &InfoPlayerTopBarManager::premiumCreditsText)
      .Op("RefreshInfo", &InfoPlayerTopBarManager::RefreshInfo);
}
