#pragma once
// The final box after a round: offers an interstitial and a rewarded advertisement, and while it is
// open pays one reward of the manager's list, drawn at random, for every rewarded advertisement
// watched to the end (through the shop, which stores the player record); a skipped one pays nothing.
#include <string>

#include "engine/callback.h"
#include "engine/hook.h"
#include "engine/ref.h"
#include "ui/ui_panel_controller.h"

class UiPurchaseCredit;

class PanelFinalBox : public UIPanelController {
 public:
  Ref<UiPurchaseCredit> purchaseCreditReward;  // optional: shows the last reward paid
  Hook<> OnRewardCompleted;
  Hook<> OnRewardCanceled;
  Hook<> OnRewardUnavailable;
  Hook<> OnRewardPaid;     // after a reward was granted; rewardText says what it was
  std::string rewardText;  // "¡Premio conseguido! +2 créditos premium, ya están en tu cuenta."  // the player asked for
                           // a rewarded ad and none is ready (paced, or the day's are used)

  void ShowInterstitialAd();
  void ShowRewardAd();

  static void Describe(TypeBuilder<PanelFinalBox>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Completed();
  void Skipped();
  Subscription completed_, skipped_;
};
