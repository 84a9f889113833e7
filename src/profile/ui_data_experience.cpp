/*
 * Shows experience within the current rank as a slider share and as text. The value comes from the
 * caller, the requirement from the live player's rank; either widget may be unset.
 */
#include "profile/ui_data_experience.h"

#include <string>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/translation.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

void UiDataExperience::UpdateExperience(int value) {
  auto* data = GameDataManager::Instance();
  if (!data) return;
  // Read at the time of the call: on a rank-up the rank has already moved on.
  int requirement = GameDataManager::GetRankInfo(data->dataPlayer.rank).rankExpReq;
  // The casts avoid whole-number division: 30 of 300 gives 0.1, not 0.
  if (expSlider) expSlider->SetValue(static_cast<float>(value) / static_cast<float>(requirement));
  if (expText) expText->SetText(Phrase("Exp: %d/%d", {value, requirement}));
}

void UiDataExperience::Describe(TypeBuilder<UiDataExperience>& t) {
  t.Field("expSlider", &UiDataExperience::expSlider)
      .Field("expText", &UiDataExperience::expText)
      .Op("UpdateExperience", &UiDataExperience::UpdateExperience);
}
