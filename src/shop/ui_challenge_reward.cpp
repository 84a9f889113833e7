/*
 * Links the end of a countdown to one payment into the player record. Pay first claims the reward
 * from the video screen, which decides whether this challenge may still pay; only then does it
 * change the balances, save, show the amounts and raise OnRewarded.
 */
#include "shop/ui_challenge_reward.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/translation.h"
#include "play/counter_manager.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"
#include "video/video_player_manager.h"

void UiChallengeReward::OnEnabled() {
  if (counter) countdownEnded_ = counter->OnEndCount.Subscribe([this] { Pay(); });
}

void UiChallengeReward::Pay() {
  auto* data = GameDataManager::Instance();
  if (!data) return;
  auto* screen = VideoPlayerManager::Instance();
  // The claim comes before any balance change, so a refusal, or having no video screen, leaves the
  // record untouched and OnRewarded unraised.
  if (!screen || !screen->ClaimChallengeReward()) {
    Log::Info("Challenge reward: already paid for this challenge");
    if (rewardText) rewardText->SetText(screen && screen->challengeDraws > 0 ? N_("Este reto ya dio su premio") : "");
    return;
  }
  // A reward never takes anything away, whatever the scene set.
  const int exp = std::max(experience, 0), gain = std::max(credits, 0);
  data->UpdateExperience(exp);
  data->UpdateCredits(gain);
  data->Save();
  Log::Info("Challenge reward: " + std::to_string(gain) + " credits, " + std::to_string(exp) + " experience");
  if (rewardText) {
    // Credits come first in the text: the default values read "+10 créditos   +25 exp" before
    // translation.
    rewardText->SetText(Phrase("+%d créditos   +%d exp", {gain, exp}));
  }
  OnRewarded.Raise();
}

void UiChallengeReward::Describe(TypeBuilder<UiChallengeReward>& t) {
  t.Field("counter", &UiChallengeReward::counter)
      .Field("experience", &UiChallengeReward::experience)
      .Field("credits", &UiChallengeReward::credits)
      .Field("rewardText", &UiChallengeReward::rewardText)
      .Hook("OnRewarded", &UiChallengeReward::OnRewarded)
      .Op("Pay", &UiChallengeReward::Pay);
}
