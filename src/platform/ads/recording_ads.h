#pragma once
// Test double of the advertising service: ready flags the test sets, a record of what was asked,
// and completed or skipped rewarded events raised when the test says.
#include <string>
#include <vector>

#include "platform/ads/ads.h"

class RecordingAds : public IAds {
 public:
  AdConsent consent = AdConsent::Unknown;
  bool interstitialReady = false;
  bool rewardedReady = false;
  std::vector<std::string> calls;  // "consent granted", "banner show bottom", "banner hide", ...

  void SetConsent(AdConsent c) override {
    consent = c;
    calls.push_back(c == AdConsent::Granted  ? "consent granted"
                    : c == AdConsent::Denied ? "consent denied"
                                             : "consent unknown");
  }
  AdConsent Consent() const override { return consent; }
  void ShowBanner(BannerPosition position) override {
    calls.push_back(position == BannerPosition::Bottom ? "banner show bottom" : "banner show elsewhere");
  }
  void HideBanner() override { calls.push_back("banner hide"); }
  void DestroyBanner() override { calls.push_back("banner destroy"); }
  bool IsInterstitialReady() const override { return interstitialReady; }
  void ShowInterstitial() override { calls.push_back("interstitial show"); }
  bool IsRewardedReady() const override { return rewardedReady; }
  void ShowRewarded() override { calls.push_back("rewarded show"); }

  void CompleteRewarded() { OnRewardedCompleted.Invoke({"recording", "rewarded"}); }
  void SkipRewarded() { OnRewardedSkipped.Invoke({"recording", "rewarded"}); }
};
