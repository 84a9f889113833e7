/*
 * Deactivates its own object on the first run if the tutorial is completed; without a manager the
 * object is left alone.
 */
#include "profile/privacy_policy_controller.h"

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"

void PrivacyPolicyController::OnFirstRun() {
  auto* data = GameDataManager::Instance();
  if (data && data->dataGame.isTutorialCompleted) object().SetActive(false);
}

void PrivacyPolicyController::Describe(TypeBuilder<PrivacyPolicyController>&) {}
