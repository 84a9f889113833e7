/*
 * Writes the credit balance as plain decimal text to a label, if there is one.
 */
#include "profile/ui_data_credits.h"

#include <string>

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"

void UiDataCredits::OnCreated() {
  // A label on this same object replaces the assigned one; otherwise the assigned reference stays.
  if (auto* own = object().GetComponent<Label>()) creditText = own;
}

void UiDataCredits::UpdateCredits(int value) {
  if (creditText) creditText->SetText(std::to_string(value));
}

void UiDataCredits::Describe(TypeBuilder<UiDataCredits>& t) {
  t.Field("creditText", &UiDataCredits::creditText).Op("UpdateCredits", &UiDataCredits::UpdateCredits);
}
