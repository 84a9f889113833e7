#include "profile/ui_data_credits.h"

#include <string>

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"

void UiDataCredits::OnCreated() {
  if (auto* own = object().GetComponent<Label>()) creditText = own;
}

void UiDataCredits::OnEnabled() {
  auto* data = GameDataManager::Instance();
  if (!data) return;
  UpdateCredits(data->dataPlayer.credits);
  subscription_ = data->OnChangeCredits.Subscribe([this](int value) { UpdateCredits(value); });
}

void UiDataCredits::OnDisabled() {
  // At shutdown the manager may be gone first; its subscription then has nothing left to remove.
  if (GameDataManager::Instance()) subscription_.Reset();
}

void UiDataCredits::UpdateCredits(int value) {
  if (creditText) creditText->SetText(std::to_string(value));
}

void UiDataCredits::Describe(TypeBuilder<UiDataCredits>& t) {
  t.Field("creditText", &UiDataCredits::creditText).Op("UpdateCredits", &UiDataCredits::UpdateCredits);
}
