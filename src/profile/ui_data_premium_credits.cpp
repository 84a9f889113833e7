#include "profile/ui_data_premium_credits.h"

#include <string>

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"

void UiDataPremiumCredits::OnCreated() {
  if (auto* own = object().GetComponent<Label>()) creditPremiumText = own;
}

void UiDataPremiumCredits::OnEnabled() {
  auto* data = GameDataManager::Instance();
  if (!data) return;
  UpdateCredits(data->dataPlayer.premiumcredits);
  subscription_ = data->OnChangePremiumCredits.Subscribe([this](int value) { UpdateCredits(value); });
}

void UiDataPremiumCredits::OnDisabled() {
  // At shutdown the manager may be gone first; its subscription then has nothing left to remove.
  if (GameDataManager::Instance()) subscription_.Reset();
}

void UiDataPremiumCredits::UpdateCredits(int value) {
  if (creditPremiumText) creditPremiumText->SetText(std::to_string(value));
}

void UiDataPremiumCredits::Describe(TypeBuilder<UiDataPremiumCredits>& t) {
  t.Field("creditPremiumText", &UiDataPremiumCredits::creditPremiumText).Op("UpdateCredits", &UiDataPremiumCredits::UpdateCredits);
}
