#pragma once
// House ads: the advertising service filled with the game's own promotions, no network needed.
// Like a network's kit it presents its own views, over the app: packaged prefabs (ads_banner,
// ads_interstitial, ads_rewarded) spawned into the running engine and kept across scenes. The
// banner is a strip at the bottom; the interstitial a full-screen promotion that can be closed after
// a few seconds; the rewarded ad a short packaged clip with a countdown, completed when watched to
// the end and skipped when closed early. No full-screen ad follows another within the interstitial
// cool-down; a rewarded one is ready again a cool-down after one was watched, a few times a day at
// most (the day's count is stored, so a restart keeps it). Views are made at the start of the next
// frame. It uses no personal data, so the consent changes nothing it shows. Main loop only; polled
// every frame as an event source.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/event_sources.h"
#include "engine/ref.h"
#include "platform/ads/ads.h"
#include "platform/ads/house/house_ad_catalogue.h"

class ISaveGameStore;
class IVideoPlayer;
class IVideoPlayers;
class Object;

struct HouseAdsOptions {
  std::filesystem::path catalogue;    // the house ads file
  std::filesystem::path videoFolder;  // where the clips' "ads/..." names are
  ISaveGameStore* store = nullptr;    // keeps the day's rewarded count; none: for this run only
  // The local date ("2025-03-14"); the system's by default.
  std::function<std::string()> today;
};

class HouseAds : public IAds, public EventSource {
 public:
  static constexpr const char* kNetwork = "house";
  // The save-game identifier of the day's rewarded count.
  static constexpr const char* kDayRecordId = "houseads";

  // A catalogue that does not load is logged once and leaves no ad ready. `video` must outlive this.
  HouseAds(IVideoPlayers& video, HouseAdsOptions options);
  ~HouseAds() override;
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  void SetConsent(AdConsent consent) override;
  AdConsent Consent() const override { return consent_; }
  void ShowBanner(BannerPosition position) override;
  void HideBanner() override;
  void DestroyBanner() override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial() override;
  bool IsRewardedReady() const override;
  void ShowRewarded() override;

  // Closes the full-screen ad, as its close control does (a rewarded one closed early is skipped).
  void CloseFullScreen();

  void Poll() override;
  // When the next poll changes something on screen: a view to make, a countdown's next second, the
  // banner's next promotion.
  std::optional<double> SecondsUntilDue() const override;

  // What is on screen: the live views (null when none).
  Object* BannerView() const { return banner_; }
  Object* FullScreenView() const { return fullScreen_; }

 private:
  enum class Showing { None, Interstitial, Rewarded };
  enum class BannerWish { None, Shown, Hidden };
  // Views are made and changed at the start of a frame, never in the middle of building a scene.
  void ApplyBanner();
  bool BannerOutOfDate() const;
  void OpenFullScreen();
  Object* Spawn(const char* prefab);
  void ShowPromotion(Object& view, const HousePromotion& promo);
  void EndRewarded(bool completed);
  // Rewarded ads watched to the end today (a new day starts from none).
  int RewardedToday() const;
  void CountRewarded();
  void CloseView();
  double Now() const;
  std::filesystem::path ClipPath() const;

  IVideoPlayers& video_;
  HouseAdsOptions options_;
  HouseAdCatalogue catalogue_;
  AdConsent consent_ = AdConsent::Unknown;

  BannerWish bannerWish_ = BannerWish::None;
  bool bannerDestroyWanted_ = false;
  Ref<Object> banner_;
  size_t bannerIndex_ = 0;
  double bannerShownAt_ = 0;

  Ref<Object> fullScreen_;
  Showing showing_ = Showing::None;
  bool openPending_ = false;
  double shownAt_ = 0;
  double fullScreenClosedAt_ = -1;  // when the last interstitial or rewarded ad went
  double rewardedWatchedAt_ = -1;
  mutable std::string rewardedDay_;  // the day rewardedCount_ counts
  mutable int rewardedCount_ = 0;
  mutable bool dayLoaded_ = false;
  size_t interstitialIndex_ = 0;
  size_t clipIndex_ = 0;
  bool clipFailed_ = false;
  bool clipEnded_ = false;
  std::unique_ptr<IVideoPlayer> player_;
  std::uint64_t shownSerial_ = 0;
  double seenPosition_ = 0, seenDuration_ = 0;  // where the clip was last seen playing
};
