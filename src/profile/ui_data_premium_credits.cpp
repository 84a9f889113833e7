/*
 * Writes the premium balance as decimal text to a label, and does nothing when no label is set.
 */
#include "profile/ui_data_premium_credits.h"

#include <string>

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"

void UiDataPremiumCredits::OnCreated() {
  // Looks on this object first: a label found there overrides the assigned one, which is kept only
  // when the object has none.
  if (auto* own = object().GetComponent<Label>()) creditPremiumText = own;
}

void UiDataPremiumCredits::UpdateCredits(int value) {
  if (creditPremiumText) creditPremiumText->SetText(std::to_string(value));
}

void UiDataPremiumCredits::Describe(TypeBuilder<UiDataPremiumCredits>& t) {
  t.Field("creditPremiumText", &UiDataPremiumCredits::creditPremiumText)
      .Op("UpdateCredits", &UiDataPremiumCredits::UpdateCredits);
}
