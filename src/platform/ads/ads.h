#pragma once
// Advertising of the mobile services kit: the player's data-privacy consent, a banner, an
// interstitial and a rewarded advertisement, with the rewarded completed and skipped events.
// Reached through Service<IAds>; main loop only: events arrive on the main loop.
#include <string>

#include "engine/callback.h"

// What the player answered about personalised advertising; Unknown until asked.
enum class AdConsent { Unknown, Granted, Denied };

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// Who served an advertisement, and where it showed.
struct AdInfo {
  std::string network;
  std::string placement;
};

class IAds {
 public:
  static constexpr const char* kServiceName = "IAds";
  virtual ~IAds() = default;

  virtual void SetConsent(AdConsent consent) = 0;
  virtual AdConsent Consent() const = 0;

  virtual void ShowBanner(BannerPosition position) = 0;
  virtual void HideBanner() = 0;
  virtual void DestroyBanner() = 0;

  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial() = 0;
  virtual bool IsRewardedReady() const = 0;
  virtual void ShowRewarded() = 0;

  Callback<const AdInfo&> OnRewardedCompleted;  // watched to the end: the player earned the reward
  Callback<const AdInfo&> OnRewardedSkipped;    // closed early: no reward
};
