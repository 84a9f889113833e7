// Advertising with the recording double: the consent asked and stored, the banner, the
// interstitial's readiness, and the rewarded payout of the final box.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "platform/ads/recording_ads.h"
#include "platform/savegame/temp_save_game.h"
#include "profile/components.h"
#include "profile/game_data_manager.h"
#include "services/ads/advertising_manager.h"
#include "services/ads/components.h"
#include "services/ads/panel_final_box.h"
#include "services/ads/panel_main_menu.h"
#include "services/ads/ui_consent_dialog.h"
#include "shop/components.h"
#include "support/runtime.h"
#include "toolkit/components.h"
#include "toolkit/label.h"

void RegisterUiComponents();  // the ui folder has no header for it

namespace {

// The manager and the panel log this same sentence, so the number of matches shows who handled an
// ad: two with the final box open, one with it closed.
const char* kCompleted = "Rewarded ad has completed. The user should be rewarded now.";
const char* kSkipped = "Rewarded ad was skipped. The user should NOT be rewarded.";

// Builds one row of the rewards list as JSON text. The amount goes in twice, as the number paid
// and inside the name, so a reward of 50 is named "50 créditos", the text the widget's label is
// later expected to show.
std::string Credit(const std::string& id, int reward, bool premium = false) {
  nlohmann::json row = {{"id", id},
                        {"nameitem", std::to_string(reward).append(" créditos")},
                        {"price", 0},
                        {"rankrequirement", 0},
                        {"isavailable", true},
                        {"isPremiumPrice", false},
                        {"description", ""},
                        {"spritename", "icon_credits_big"},
                        {"discount", 0},
                        {"isPremiumCreditReward", premium},
                        {"reward", reward}};
  return row.dump();
}

class AdvertisingTest : public testing::Test {
 protected:
  // The scene in Start names its components by type string, so the types are registered before any
  // test body can spawn it.
  AdvertisingTest() {
    RegisterToolkitComponents();
    RegisterProfileComponents();
    RegisterUiComponents();
    RegisterShopComponents();
    RegisterAdsComponents();
  }
  // One start: the data, shop and advertising managers, a consent dialog asking on start, a main
  // menu panel and a final box panel with its reward widget.
  void Start(const std::string& rewards = std::string("[").append(Credit("reward_50", 50)).append("]")) {
    // The old runtime is destroyed before the next one is built; assigning alone would construct
    // the new one while the old was still alive. The save and the ad double belong to the fixture,
    // so a second Start in one test acts as a restart on the same stored data.
    rt.reset();
    rt = std::make_unique<TestRuntime>();
    // The rewards text is spliced in unescaped and must be a complete JSON array. FinalBox starts
    // inactive, so a test that wants the panel to react to an ad has to activate it first.
    rt->Spawn(R"({"objects": [
      {"name": "GameData", "components": [{"type": "GameDataManager"}]},
      {"name": "Shop", "components": [{"type": "ShopManager"}]},
      {"name": "Advertising", "components": [{"type": "AdvertisingManager", "rewards": )" +
              rewards + R"(}]},
      {"name": "Consent", "components": [{"type": "UiConsentDialog", "askOnStart": true}]},
      {"name": "Menu", "components": [{"type": "Panel"}, {"type": "PanelMainMenu"}]},
      {"name": "FinalBox", "active": false,
       "components": [{"type": "Panel"}, {"type": "PanelFinalBox", "purchaseCreditReward": "@./Reward"}],
       "children": [{"name": "Reward", "components": [{"type": "UiPurchaseCredit", "nameitem": "@./Name"}],
                     "children": [{"name": "Name", "components": [{"type": "Label"}]}]}]}]})");
    rt->Step(2);
    manager = AdvertisingManager::Instance();
    box = rt->engine.Find("FinalBox");
    panel = box->GetComponent<PanelFinalBox>();
    // The counters live in the fixture while the listeners are attached to a new panel at each
    // Start, so they are zeroed here to count for the current start only.
    completedHooks = canceledHooks = 0;
    panel->OnRewardCompleted.AddListener([this] { ++completedHooks; });
    panel->OnRewardCanceled.AddListener([this] { ++canceledHooks; });
  }
  int Credits() const { return GameDataManager::Instance()->dataPlayer.credits; }
  // Reads the record from the store and not from the live manager, which tells a saved balance
  // from one changed only in memory. With no record it falls back to a default DataPlayer.
  int StoredCredits() { return save.Store().Load<DataPlayer>("brizolendat").value_or(DataPlayer{}).credits; }

  // Members are destroyed in reverse order, so the runtime goes before the service scope, the ad
  // double and the save, and its components can still reach them while they are torn down.
  TempSaveGame save;
  RecordingAds ads;
  ServiceScope<IAds> scope{&ads};
  std::unique_ptr<TestRuntime> rt;
  AdvertisingManager* manager = nullptr;
  Object* box = nullptr;
  PanelFinalBox* panel = nullptr;
  int completedHooks = 0, canceledHooks = 0;
  LogCapture log;
};

TEST_F(AdvertisingTest, AFirstStartAsksDecliningIsStoredAndGivenToTheServiceAndTheNextStartDoesNotAsk) {
  Start();
  EXPECT_TRUE(ads.calls.empty()) << "no consent is given on the player's behalf";
  auto* dialog = rt->engine.FindComponent<UiConsentDialog>();
  EXPECT_TRUE(dialog->object().activeSelf());
  int ready = 0;
  dialog->OnReady.AddListener([&] { ++ready; });
  dialog->Decline();
  EXPECT_FALSE(dialog->object().activeSelf());
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(ads.consent, AdConsent::Denied);
  EXPECT_EQ(manager->ConsentAnswer(), false);

  ads.calls.clear();
  // This destroys the runtime that dialog points into, so the dialog is looked up again below.
  Start();
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"consent denied"})) << "the stored answer, at start-up";
  EXPECT_FALSE(rt->engine.FindComponent<UiConsentDialog>()->object().activeSelf());
  // Asked again (from the settings screen), the new answer replaces the old one.
  auto* again = rt->engine.FindComponent<UiConsentDialog>();
  again->Ask();
  again->Accept();
  EXPECT_EQ(ads.consent, AdConsent::Granted);
  // A third start reads the answer back from the store, which shows that accepting overwrote the
  // stored refusal.
  Start();
  EXPECT_EQ(manager->ConsentAnswer(), true);
}

TEST_F(AdvertisingTest, TheMainMenuShowsAndDestroysTheBannerItsHideDoesNothingAndTheManagersHideHides) {
  Start();
  auto* menu = rt->engine.FindComponent<PanelMainMenu>();
  ads.calls.clear();
  menu->ShowBannerAd();
  // Leaves no record in the double: the single "banner hide" expected below comes from the
  // manager's own call on the next line.
  menu->HideBannerAd();
  manager->HideBanner();
  menu->DestroyBannerAd();
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"banner show bottom", "banner hide", "banner destroy"}));
}

TEST_F(AdvertisingTest, InterstitialReadinessIsStoredAndItShowsOnlyWhenReady) {
  Start();
  ads.calls.clear();
  panel->ShowInterstitialAd();
  EXPECT_FALSE(manager->isinterstitialReady);
  EXPECT_TRUE(ads.calls.empty());
  // Changing the double does not touch the manager's flag by itself; the next ShowInterstitialAd
  // asks again, stores true and then shows.
  ads.interstitialReady = true;
  panel->ShowInterstitialAd();
  EXPECT_TRUE(manager->isinterstitialReady);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"interstitial show"}));
  int unavailable = 0;
  panel->OnRewardUnavailable.AddListener([&] { ++unavailable; });
  // With no ad ready the request never reaches the service, so no "rewarded show" is recorded, and
  // OnRewardUnavailable is raised in its place.
  ads.rewardedReady = false;
  panel->ShowRewardAd();
  EXPECT_EQ(unavailable, 1) << "the press is answered";
  ads.rewardedReady = true;
  panel->ShowRewardAd();
  EXPECT_EQ(unavailable, 1);
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"interstitial show", "rewarded show"}));
}

TEST_F(AdvertisingTest, WithTheFinalBoxOpenEachCompletedAdPaysOneRewardShownInTheWidgetAndStored) {
  Start();
  box->SetActive(true);
  rt->Step();
  // Two rounds show that the payout is per ad and not per opening of the box: 50 after the first,
  // 100 after the second. The log is cleared each time so that the count of two covers one ad.
  for (int n = 1; n <= 2; ++n) {
    log.Clear();
    ads.CompleteRewarded();
    EXPECT_EQ(log.Count(kCompleted), 2) << "the manager's line and the panel's";
    EXPECT_EQ(completedHooks, n);
    EXPECT_EQ(Credits(), 50 * n);
    EXPECT_EQ(StoredCredits(), 50 * n) << "the shop stores the grant";
  }
  EXPECT_EQ(rt->engine.Find("FinalBox/Reward/Name")->GetComponent<Label>()->text, "50 créditos");

  log.Clear();
  ads.SkipRewarded();
  EXPECT_EQ(log.Count(kSkipped), 2);
  EXPECT_EQ(canceledHooks, 1);
  EXPECT_EQ(Credits(), 100);

  box->SetActive(false);
  rt->Step();
  log.Clear();
  ads.CompleteRewarded();
  EXPECT_EQ(log.Count(kCompleted), 1) << "the manager only: the panel is closed";
  EXPECT_EQ(Credits(), 100);
}

TEST_F(AdvertisingTest, ThePanelSaysWhatWasPaidAndIntoWhichBalance) {
  // Noun and verb both follow the amount: 25 gives "créditos, ya están", 1 gives "crédito, ya
  // está". The premium flag adds the word and selects the other balance.
  struct Case {
    int reward;
    bool premium;
    const char* said;
  } cases[] = {
      {2, true, "¡Premio conseguido! +2 créditos premium, ya están en tu cuenta."},
      {25, false, "¡Premio conseguido! +25 créditos, ya están en tu cuenta."},
      {1, false, "¡Premio conseguido! +1 crédito, ya está en tu cuenta."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Start(std::string("[").append(Credit("reward", c.reward, c.premium)).append("]"));
    box->SetActive(true);
    rt->Step();
    int paid = 0;
    panel->OnRewardPaid.AddListener([&] { ++paid; });
    // player is a reference and sees the payout, while the two integers are copies taken before
    // it. Comparing differences matters because the save is shared by the cases, so a balance paid
    // in one may carry into the next.
    const auto& player = GameDataManager::Instance()->dataPlayer;
    const int credits = player.credits, premium = player.premiumcredits;
    ads.CompleteRewarded();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(panel->rewardText, c.said);
    EXPECT_EQ(player.credits - credits, c.premium ? 0 : c.reward);
    EXPECT_EQ(player.premiumcredits - premium, c.premium ? c.reward : 0);
  }
}

// Neither an empty list nor a row without a reward amount pays anything, yet the completed hook is
// still raised once. A listener on it therefore can't take it as proof of payment.
TEST_F(AdvertisingTest, AnEmptyRewardsListOrANonCreditRewardPaysNothing) {
  for (const std::string& rewards :
       {std::string("[]"), std::string(R"([{"id": "offer_x", "nameitem": "Oferta", "price": 5}])")}) {
    SCOPED_TRACE(rewards);
    Start(rewards);
    box->SetActive(true);
    rt->Step();
    ads.CompleteRewarded();
    EXPECT_EQ(completedHooks, 1);
    EXPECT_EQ(Credits(), 0);
  }
}

}  // namespace
