#pragma once
// Talks to the advertising service: gives it the consent the player chose (asked by
// UiConsentDialog, stored here; never granted on the player's behalf), shows, hides and destroys
// the bottom banner, shows an interstitial or a rewarded advertisement when one is ready, and holds
// the rewards a completed rewarded advertisement can pay. Kept across scenes; main loop only.
#include <optional>
#include <string>

#include "engine/callback.h"
#include "engine/hook.h"
#include "engine/singleton.h"
#include "platform/ads/ads.h"
#include "shop/store_items.h"

template <class T>
class TypeBuilder;

class AdvertisingManager : public Singleton<AdvertisingManager> {
 public:
  // The save-game identifier of the player's answer.
  static constexpr const char* kConsentId = "adsconsent";

  StoreItemList rewards;  // credit items (DataCredits); scene data rows with a "reward" are credit items
  bool isinterstitialReady = false;
  Hook<> OnConsentChanged;  // the player answered the consent question

  void ShowBannerBottom();
  void HideBanner();
  void DestroyBanner();
  void ShowInterstitialAdAvailable();
  void ShowRewardAdAvailable();

  // The stored answer, none until the player answered.
  std::optional<bool> ConsentAnswer() const { return consentAnswer_; }
  // Stores the player's answer and gives it to the advertising service.
  void AnswerConsent(bool granted);

  static void Describe(TypeBuilder<AdvertisingManager>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  std::optional<bool> consentAnswer_;
  Subscription completed_, skipped_;
};
