// The house ads on the packaged views and catalogue, with real video (silent, fast) and a real
// save-game store: the banner really shows, hides and goes; the cool-downs between full-screen ads;
// a rewarded clip watched to the end completes and one closed early is skipped; the day's cap.
#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/object.h"
#include "platform/ads/house/house_ads.h"
#include "platform/savegame/temp_save_game.h"
#include "platform/video/mpv/mpv_video_player.h"
#include "support/runtime.h"
#include "toolkit/click_area.h"
#include "toolkit/components.h"

namespace {

// Each test gets its own runtime, temporary store and HouseAds. What the rewarded ads report is
// collected in `events` as text such as "completed house", in order of arrival.
class HouseAdsTest : public testing::Test {
 protected:
  HouseAdsTest() {
    Assets::SetRoot(QB_ASSETS_DIR);
    RegisterToolkitComponents();
    completed =
        ads.OnRewardedCompleted.Subscribe([this](const AdInfo& i) { events.push_back("completed " + i.network); });
    skipped = ads.OnRewardedSkipped.Subscribe([this](const AdInfo& i) { events.push_back("skipped " + i.network); });
  }
  // No sound device is needed, and at speed 8 a 16-second clip would take about 2 seconds.
  static MpvOptions Silent() {
    MpvOptions o;
    o.audioOutput = "null";
    o.speed = 8;
    return o;
  }

  // `today` is a callback into the fixture, so a test changes the day by assigning the member,
  // even for a HouseAds already built.
  HouseAdsOptions Options() {
    HouseAdsOptions o;
    o.catalogue = std::filesystem::path(QB_ASSETS_DIR) / "ads/house_ads.json";
    o.videoFolder = std::filesystem::path(QB_ASSETS_DIR) / "videos";
    o.store = &save.Store();
    o.today = [this] { return today; };
    return o;
  }
  // Watches a rewarded clip to its end.
  void Watch(HouseAds& house) {
    // Counting from here keeps earlier events from ending the wait. A skip ends it too, so callers
    // check which event came. `house` must have a subscription that adds to `events`, or the wait
    // runs out.
    const size_t before = events.size();
    house.ShowRewarded();
    ASSERT_TRUE(rt.StepUntil([&] { return events.size() > before; }, 30)) << "the clip never ended";
  }

  // The order of these members matters: Options() uses `save` and `today`, and `ads` takes
  // `video`, so all three come before `ads`. The subscriptions come last and are therefore
  // destroyed first, before `ads` and the `events` their handlers write to.
  TestRuntime rt;
  TempSaveGame save;
  std::string today = "2025-03-14";
  MpvVideoPlayers video{Silent()};
  HouseAds ads{video, Options()};
  std::vector<std::string> events;
  Subscription completed, skipped;
};

TEST_F(HouseAdsTest, TheBannerReallyShowsHidesAndIsDestroyed) {
  ads.ShowBanner(BannerPosition::Bottom);
  rt.Step();
  ASSERT_TRUE(ads.BannerView());
  EXPECT_TRUE(ads.BannerView()->activeSelf());
  EXPECT_EQ(rt.engine.Find("AdBanner"), ads.BannerView());
  ads.HideBanner();
  rt.Step();
  EXPECT_FALSE(ads.BannerView()->activeSelf());
  // Shown again first, so that the destruction is tried on a visible banner and not on a hidden
  // one.
  ads.ShowBanner(BannerPosition::Bottom);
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
  rt.Advance(5.5);
  EXPECT_TRUE(close->activeSelf());
  ASSERT_TRUE(close->GetComponent<ClickArea>()->Click());
  rt.Step();
  EXPECT_FALSE(ads.FullScreenView());
  EXPECT_FALSE(ads.IsInterstitialReady());
  rt.Advance(91);
  EXPECT_TRUE(ads.IsInterstitialReady());
  // An interstitial reports neither a completed nor a skipped rewarded ad.
  EXPECT_TRUE(events.empty());
}

TEST_F(HouseAdsTest, ARewardedClipWatchedToTheEndCompletesAndOneClosedEarlyIsSkipped) {
  ASSERT_TRUE(ads.IsRewardedReady()) << "the packaged clips are made by tools/make_media.py";
  ads.ShowRewarded();
  rt.Step();
  Object* close = rt.engine.Find("AdRewarded/Close");
  ASSERT_TRUE(close);
  // Only a few frames, so the clip is closed well before its end even at speed 8.
  rt.Step(3);
  ASSERT_TRUE(close->GetComponent<ClickArea>()->Click());
  rt.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"skipped house"}));

  EXPECT_TRUE(ads.IsRewardedReady()) << "a skipped one paid nothing: the player may try again";
  EXPECT_FALSE(ads.IsInterstitialReady()) << "but no promotion straight after it";

  Watch(ads);
  EXPECT_EQ(events[1], "completed house");
  EXPECT_FALSE(ads.FullScreenView());
}

TEST_F(HouseAdsTest, AfterAWatchedRewardedAdNoInterstitialComesWithinItsCoolDownNorAnotherRewardedOne) {
  Watch(ads);
  ASSERT_EQ(events.back(), "completed house");
  EXPECT_FALSE(ads.IsInterstitialReady()) << "\"Seguir jugando\" right after it";
  EXPECT_FALSE(ads.IsRewardedReady());
  rt.Advance(91);
  EXPECT_TRUE(ads.IsInterstitialReady());
  EXPECT_FALSE(ads.IsRewardedReady()) << "a few minutes between rewarded ones";
  // 91 + 150 makes 241 seconds since the clip ended: the rewarded cool-down lies somewhere between
  // those two checks, longer than the interstitial's.
  rt.Advance(150);
  EXPECT_TRUE(ads.IsRewardedReady());
}

TEST_F(HouseAdsTest, RewardedAdsStopForTheDayAtTheCapAndARestartKeepsTheCount) {
  // Saved before `house` is built, so it starts from four watched today and the next clip is the
  // fifth.
  ASSERT_TRUE(save.Store().Save(HouseAds::kDayRecordId, nlohmann::json{{"day", today}, {"rewarded", 4}}));
  {
    HouseAds house{video, Options()};
    // The fixture's own subscriptions listen to `ads` only; without this one Watch would see no
    // event from `house`.
    Subscription watched =
        house.OnRewardedCompleted.Subscribe([this](const AdInfo&) { events.push_back("completed"); });
    ASSERT_TRUE(house.IsRewardedReady()) << "one left today";
    Watch(house);
    // 300 seconds is more than the 241 after which the test above finds a rewarded ad ready, so
    // the refusal comes from the cap and not from the cool-down.
    rt.Advance(300);
    EXPECT_FALSE(house.IsRewardedReady()) << "five a day";
    EXPECT_TRUE(house.IsInterstitialReady()) << "the promotions are not capped";
  }
  EXPECT_EQ(save.Store().Load<nlohmann::json>(HouseAds::kDayRecordId)->at("rewarded"), 5);
  HouseAds restarted{video, Options()};
  EXPECT_FALSE(restarted.IsRewardedReady());
  // The same instance is asked again, so the day is looked up on each question and not fixed at
  // construction.
  today = "2025-03-15";
  EXPECT_TRUE(restarted.IsRewardedReady()) << "a new day";
}

}  // namespace
