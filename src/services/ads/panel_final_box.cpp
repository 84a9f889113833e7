/*
 * Takes a rewarded advertisement from the press to the payment. ShowRewardAd asks the manager to
 * show it, and the outcome comes back later through the service's callbacks, not as a return
 * value. Completed then draws an item from the manager's list, has the shop grant it, and sets
 * rewardText before announcing it. The callbacks are held between OnEnabled and OnDisabled, so an
 * outcome that arrives while the panel is disabled is not handled here.
 */
#include "services/ads/panel_final_box.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/ads/ads.h"
#include "profile/data_credits.h"
#include "services/ads/advertising_manager.h"
#include "shop/amounts.h"
#include "shop/shop_manager.h"
#include "shop/ui_purchase_credit.h"

namespace {
// What was paid, in the words of the balance it went to.
std::string PaidText(const DataCredits& credit) {
  // The verb changes with the number as well as the noun, so whole sentences are chosen: 1 gives
  // "+1 crédito, ya está", 3 gives "+3 créditos, ya están".
  const int n = WholeAmount(credit.reward);
  if (credit.isPremiumCreditReward)
    return n == 1 ? Phrase("¡Premio conseguido! +%d crédito premium, ya está en tu cuenta.", {n})
                  : Phrase("¡Premio conseguido! +%d créditos premium, ya están en tu cuenta.", {n});
  return n == 1 ? Phrase("¡Premio conseguido! +%d crédito, ya está en tu cuenta.", {n})
                : Phrase("¡Premio conseguido! +%d créditos, ya están en tu cuenta.", {n});
}

// May return null, after logging it; callers must test the result.
AdvertisingManager* Manager() {
  auto* m = AdvertisingManager::Instance();
  if (!m) Log::Warning("Final box: no AdvertisingManager");
  return m;
}
}  // namespace

void PanelFinalBox::OnEnabled() {
  IAds& ads = Service<IAds>::Get();
  completed_ = ads.OnRewardedCompleted.Subscribe([this](const AdInfo&) { Completed(); });
  skipped_ = ads.OnRewardedSkipped.Subscribe([this](const AdInfo&) { Skipped(); });
}

void PanelFinalBox::OnDisabled() {
  completed_.Reset();
  skipped_.Reset();
}

void PanelFinalBox::ShowInterstitialAd() {
  if (auto* m = Manager()) m->ShowInterstitialAdAvailable();
}

void PanelFinalBox::ShowRewardAd() {
  // A press that shows nothing must still say why.
  if (!Service<IAds>::Get().IsRewardedReady()) {
    OnRewardUnavailable.Raise();
    return;
  }
  if (auto* m = Manager()) m->ShowRewardAdAvailable();
}

void PanelFinalBox::Completed() {
  Log::Info("Rewarded ad has completed. The user should be rewarded now.");
  // Says that the advertisement was watched to its end, not that something was paid: the returns
  // below can still end without a grant. OnRewardPaid is the hook for a payment.
  OnRewardCompleted.Raise();
  auto* manager = Manager();
  // The empty list has to leave here, since the draw below would have no valid index.
  if (!manager || manager->rewards.empty()) return;
  // The draw relies on an upper bound that is never returned: with 3 rewards, Range(0, 3) must
  // give 0, 1 or 2.
  auto reward = manager->rewards[static_cast<size_t>(Random::Range(0, static_cast<int>(manager->rewards.size())))];
  if (purchaseCreditReward) purchaseCreditReward->Initialize(reward);
  // Tells the two types made by the manager's rewards property apart; only a DataCredits has an
  // amount to pay.
  auto* credit = dynamic_cast<const DataCredits*>(reward.get());
  if (!credit) {
    Log::Warning("Final box: reward " + reward->id + " is not a credit item; not granted");
    return;
  }
  auto* shop = ShopManager::Instance();
  if (!shop) {
    Log::Error("Final box: no ShopManager to grant " + reward->id);
    return;
  }
  shop->BuyItem(*credit);
  // Filled in before the hook is raised, because its listeners read the text from here.
  rewardText = PaidText(*credit);
  OnRewardPaid.Raise();
}

void PanelFinalBox::Skipped() {
  Log::Info("Rewarded ad was skipped. The user should NOT be rewarded.");
  // rewardText is left alone, so it may still describe an earlier payment.
  OnRewardCanceled.Raise();
}

void PanelFinalBox::Describe(TypeBuilder<PanelFinalBox>& t) {
  t.Needs<IAds>()
      .Field("purchaseCreditReward", &PanelFinalBox::purchaseCreditReward)
      .Hook("OnRewardCompleted", &PanelFinalBox::OnRewardCompleted)
      .Hook("OnRewardCanceled", &PanelFinalBox::OnRewardCanceled)
      .Hook("OnRewardUnavailable", &PanelFinalBox::OnRewardUnavailable)
      .Hook("OnRewardPaid", &PanelFinalBox::OnRewardPaid)
      .Property("rewardText", [](const PanelFinalBox& p) { return p.rewardText; })
      .Op("ShowInterstitialAd", &PanelFinalBox::ShowInterstitialAd)
      .Op("ShowRewardAd", &PanelFinalBox::ShowRewardAd);
}
