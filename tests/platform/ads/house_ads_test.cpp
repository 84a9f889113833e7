// The house ads on the packaged views and catalogue, with real video (silent, fast): the banner
// really shows, hides and goes; the interstitial's cool-down; a rewarded clip watched to the end
// completes and one closed early is skipped.
#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/object.h"
#include "platform/ads/house/house_ads.h"
#include "platform/video/mpv/mpv_video_player.h"
#include "support/runtime.h"
#include "toolkit/click_area.h"
#include "toolkit/components.h"

namespace {

// Members are built in declaration order before the constructor body runs, so ads already exists
// when the two handlers subscribe. They are destroyed in reverse: the subscriptions go before the
// vector their handlers write to, and ads goes before the video players it was given.
class HouseAdsTest : public testing::Test {
 protected:
  HouseAdsTest() {
    Assets::SetRoot(QB_ASSETS_DIR);
    RegisterToolkitComponents();
    completed =
        ads.OnRewardedCompleted.Subscribe([this](const AdInfo& i) { events.push_back("completed " + i.network); });
    skipped = ads.OnRewardedSkipped.Subscribe([this](const AdInfo& i) { events.push_back("skipped " + i.network); });
  }
  // Speed 8 plays a 16 second clip in about 2 seconds, and the null output needs no sound device.
  static MpvOptions Silent() {
    MpvOptions o;
    o.audioOutput = "null";
    o.speed = 8;
    return o;
  }

  TestRuntime rt;
  MpvVideoPlayers video{Silent()};
  HouseAds ads{
      video,
      {std::filesystem::path(QB_ASSETS_DIR) / "ads/house_ads.json", std::filesystem::path(QB_ASSETS_DIR) / "videos"}};
  std::vector<std::string> events;
  Subscription completed, skipped;
};

TEST_F(HouseAdsTest, TheBannerReallyShowsHidesAndIsDestroyed) {
  ads.ShowBanner(BannerPosition::Bottom);
  rt.Step();
  ASSERT_TRUE(ads.BannerView());
  EXPECT_TRUE(ads.BannerView()->activeSelf());
  // The view must also be findable by name in the engine, since the last check relies on that same
  // lookup failing.
  EXPECT_EQ(rt.engine.Find("AdBanner"), ads.BannerView());
  ads.HideBanner();
  rt.Step();
  EXPECT_FALSE(ads.BannerView()->activeSelf());
  ads.ShowBanner(BannerPosition::Bottom);
  // Destroyed with no step in between, so a banner that was only just asked for has to go too.
  ads.DestroyBanner();
  rt.Step(2);
  EXPECT_FALSE(ads.BannerView());
  EXPECT_FALSE(rt.engine.Find("AdBanner"));
}

TEST_F(HouseAdsTest, AnInterstitialClosesAfterItsDelayAndIsReadyAgainOnlyAfterTheCoolDown) {
  ASSERT_TRUE(ads.IsInterstitialReady());
  ads.ShowInterstitial();
  EXPECT_FALSE(ads.IsInterstitialReady()) << "one at a time";
  rt.Step();
  Object* close = rt.engine.Find("AdInterstitial/Close");
  ASSERT_TRUE(close);
  EXPECT_FALSE(close->activeSelf()) << "not closable at once";
  // The button is hidden after one step and must be there 5.5 seconds later, which bounds the
  // delay from both sides.
  rt.Advance(5.5);
  EXPECT_TRUE(close->activeSelf());
  ASSERT_TRUE(close->GetComponent<ClickArea>()->Click());
  rt.Step();
  EXPECT_FALSE(ads.FullScreenView());
  EXPECT_FALSE(ads.IsInterstitialReady());
  rt.Advance(91);
  EXPECT_TRUE(ads.IsInterstitialReady());
  // An interstitial must raise neither rewarded event.
  EXPECT_TRUE(events.empty());
}

TEST_F(HouseAdsTest, ARewardedClipWatchedToTheEndCompletesAndOneClosedEarlyIsSkipped) {
  ASSERT_TRUE(ads.IsRewardedReady()) << "the packaged clips are made by tools/make_media.py";
  ads.ShowRewarded();
  rt.Step();
  Object* close = rt.engine.Find("AdRewarded/Close");
  ASSERT_TRUE(close);
  rt.Step(3);
  ASSERT_TRUE(close->GetComponent<ClickArea>()->Click());
  rt.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"skipped house"}));

  ads.ShowRewarded();
  // The skipped clip left one event behind, so the second entry marks the end of this one.
  ASSERT_TRUE(rt.StepUntil([&] { return events.size() == 2; }, 30)) << "the clip never ended";
  EXPECT_EQ(events[1], "completed house");
  EXPECT_FALSE(ads.FullScreenView());
  EXPECT_TRUE(ads.IsRewardedReady());
}

}  // namespace
