// The shop's grants on the real game data manager, stored in a real save-game store.
#include "shop/shop_manager.h"

#include <gmock/gmock.h>

#include "shop/panel_shop.h"
#include "shop/ui_purchase_skill.h"
#include "shop_fixture.h"

namespace {

using ShopManagerTest = ShopTest;

// Calls BuyItem directly, so the grant is tested apart from the widget's payment. An accepted
// grant changes the live player, raises the done hook of its kind and stores the record, and the
// tests read these results along with the log. Skill grants also involve the shop panel, whose
// lastShopItem is the widget that moves on to the next level. The last tests cover ownership and
// the lookup by id.
TEST_F(ShopManagerTest, ASkinIsGrantedOnceAndStoredAndASecondGrantIsCancelled) {
  Data();
  auto* shop = Shop();
  int& done = Counter(shop->OnPurchaseSkinDone);
  int& cancelled = Counter(shop->OnCancelPurchase);
  auto skin = Skin("skin_rubi", 40);

  shop->BuyItem(*skin);
  EXPECT_EQ(Player().skinsPurchased, std::vector<std::string>{"skin_rubi"});
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Stored().skinsPurchased, std::vector<std::string>{"skin_rubi"});
  EXPECT_FALSE(Player().currentskin) << "buying is not choosing";
  EXPECT_TRUE(log.Contains("IS SKILL FINISH Purchased Skin OK: skin_rubi"));

  Player().credits = 7;  // a change the refused grant must not store
  shop->BuyItem(*skin);
  EXPECT_EQ(Player().skinsPurchased, std::vector<std::string>{"skin_rubi"});
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Stored().credits, 0) << "nothing stored";
  EXPECT_TRUE(log.Contains("We had that skill: skin_rubi"));
}

class SkillGrantTest : public ShopTest {
 protected:
  void SetUp() override {
    Data();
    shop = Shop();
    shop->SkillsSpeed = Levels("speed", 5);  // levels 0 to 4
    rt.Spawn(R"({"name": "Panel", "components": [{"type": "PanelShop"}]})");
    speedWidget = Widget<UiPurchaseSpeed>("UiPurchaseSpeed", "Speed");
    // BuyItem moves on the widget that the panel remembers as pressed, so it is set by hand here,
    // where no press happens.
    PanelShop::Instance()->lastShopItem = speedWidget;
    speedWidget->Initialize(shop->SkillsSpeed[2]);
  }
  ShopManager* shop = nullptr;
  UiPurchaseSpeed* speedWidget = nullptr;
};

TEST_F(SkillGrantTest, TheNextLevelIsGrantedAndThePressedWidgetOffersTheOneAfter) {
  int& done = Counter(shop->OnPurchaseSkillDone);
  Player().speedlvl = 1;
  // The list holds the base type, so the cast is needed to reach the grant for skills. The player
  // goes from level 1 to 2 and the widget on to entry 3.
  shop->BuyItem(dynamic_cast<const DataSkills&>(*shop->SkillsSpeed[2]));
  EXPECT_EQ(Player().speedlvl, 2);
  EXPECT_EQ(speedWidget->dataitem, shop->SkillsSpeed[3]);
  EXPECT_EQ(Text(speedWidget, "Level"), "Lvl 3");
  EXPECT_EQ(done, 1);
  EXPECT_EQ(log.Count("Purchased Speed: 2 is speed_2"), 1);
  EXPECT_EQ(Stored().speedlvl, 2);
}

TEST_F(SkillGrantTest, TheLastLevelIsGrantedWithNothingToOfferAfterIt) {
  int& done = Counter(shop->OnPurchaseSkillDone);
  // Going from 3 to 4 reaches the last of the five entries; there is no level 5 to offer, and the
  // grant must still count as done.
  Player().speedlvl = 3;
  shop->BuyItem(dynamic_cast<const DataSkills&>(*shop->SkillsSpeed[4]));
  EXPECT_EQ(Player().speedlvl, 4);
  EXPECT_EQ(speedWidget->dataitem, shop->SkillsSpeed[2]) << "the widget is left as it was";
  EXPECT_EQ(done, 1);
}

TEST_F(SkillGrantTest, AtTheTopOrWithoutASkillWordNoLevelIsRaisedButTheRecordIsStored) {
  int& done = Counter(shop->OnPurchaseSkillDone);
  Player().speedlvl = 4;
  // Finding these 3 credits in the store later proves that the record was saved although no level
  // was raised.
  Player().credits = 3;
  shop->BuyItem(dynamic_cast<const DataSkills&>(*shop->SkillsSpeed[4]));
  EXPECT_EQ(Player().speedlvl, 4);
  EXPECT_EQ(Stored().credits, 3);
  EXPECT_EQ(log.Count("You cannot Purchased speed More: speed_4"), 1);

  // This id holds no skill word, so it ends in the same message, which speaks of speed, and raises
  // nothing.
  shop->BuyItem(*Level("jump_1", 1, 10));
  EXPECT_EQ(log.Count("You cannot Purchased speed More: jump_1"), 1);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(shop->CanRaiseLevel(*Level("jump_1", 1, 10)));
}

TEST_F(SkillGrantTest, AnIdWithTwoSkillWordsRaisesBoth) {
  shop->SkillsShield = Levels("shield", 3);
  // The words are looked for inside the id, so speed and shield both match and go from 0 to 1,
  // while power is not in it and stays at 0.
  shop->BuyItem(*Level("speed_shield_combo", 1, 10));
  EXPECT_EQ(Player().speedlvl, 1);
  EXPECT_EQ(Player().shieldlvl, 1);
  EXPECT_EQ(Player().powerlvl, 0);
  EXPECT_EQ(log.Count("Purchased Shield: 1 is speed_shield_combo"), 1);
}

TEST_F(ShopManagerTest, CreditsAreGrantedCutToAWholeNumberAfterTheBalanceCallbackAndStored) {
  auto* data = Data();
  auto* shop = Shop();
  // Balance callbacks and done hooks write into one list, so the comparison also checks the order
  // between the two.
  std::vector<std::string> order;
  auto credits = data->OnChangeCredits.Subscribe([&](int v) { order.push_back("credits " + std::to_string(v)); });
  auto premium =
      data->OnChangePremiumCredits.Subscribe([&](int v) { order.push_back("premium " + std::to_string(v)); });
  shop->OnPurchaseCreditsDone.AddListener([&] { order.push_back("credits done"); });
  shop->OnPurchasePremiumCreditsDone.AddListener([&] { order.push_back("premium done"); });

  shop->BuyItem(*Credit("credits_50", 0, 50));
  shop->BuyItem(*Credit("premium_7", 0, 7.9f, true));
  EXPECT_EQ(order, (std::vector<std::string>{"credits 50", "credits done", "premium 7", "premium done"}));
  EXPECT_EQ(Stored().credits, 50);
  EXPECT_EQ(Stored().premiumcredits, 7);
  // 150.7 is cut to 150 before it is added: 50 + 150 = 200.
  shop->BuyItem(*Credit("credits_150", 0, 150.7f));
  EXPECT_EQ(Player().credits, 200);
}

TEST_F(ShopManagerTest, OwnershipOfSkinsAndSkillLevelsAndNeverOfCredits) {
  Data(R"({"skinsPurchased": ["skin_a"], "speedlvl": 1, "powerlvl": 3, "chargespeedlvl": 2, "combolvl": 0})");
  auto* shop = Shop();
  EXPECT_TRUE(shop->CheckItemisPurchased(*Skin("skin_a", 1)));
  EXPECT_FALSE(shop->CheckItemisPurchased(*Skin("skin_A", 1))) << "case counts";
  EXPECT_FALSE(shop->CheckItemisPurchased(*Credit("c", 1, 5)));
  // A level is owned up to and including the player's own: speed 1 owns speed_1 but not speed_2.
  // The record above leaves out ultra, which still owns level 0, while jump_0 matches no skill and
  // counts as not owned.
  const std::pair<std::shared_ptr<DataSkills>, bool> levels[] = {
      {Level("power_3", 3, 1), true},  {Level("power_4", 4, 1), false}, {Level("speed_1", 1, 1), true},
      {Level("speed_2", 2, 1), false}, {Level("charge_2", 2, 1), true}, {Level("combo_1", 1, 1), false},
      {Level("ultra_0", 0, 1), true},  {Level("jump_0", 0, 1), false},
  };
  for (auto& [level, owned] : levels) EXPECT_EQ(shop->CheckItemisPurchased(*level), owned) << level->id;
}

TEST_F(ShopManagerTest, GetItemShopSearchesSkinsCreditsPremiumThenOffers) {
  Data();
  auto* shop = Shop();
  std::shared_ptr<const DataStoreItem> skin = Skin("same", 1), offer = Offer("same", 1), credit = Credit("dup", 1, 5),
                                       premium = Offer("dup", 1), lastOffer = Offer("only_offer", 1),
                                       premiumOnly = Offer("prem", 1), premiumOffer = Offer("prem", 1);
  // Ids are shared on purpose, so the result tells which list comes first: same is in Skins and
  // Offers, dup in Credits and PremiumCredits, prem in PremiumCredits and Offers.
  shop->Offers = {offer, lastOffer, premiumOffer};
  shop->Skins = {skin};
  shop->Credits = {credit};
  shop->PremiumCredits = {premium, premiumOnly};
  EXPECT_EQ(shop->GetItemShop("same"), skin);
  EXPECT_EQ(shop->GetItemShop("dup"), credit);
  EXPECT_EQ(shop->GetItemShop("prem"), premiumOnly);
  EXPECT_EQ(shop->GetItemShop("only_offer"), lastOffer);
  EXPECT_EQ(shop->GetItemShop("missing"), nullptr);
  EXPECT_EQ(shop->GetItemShop("SAME"), nullptr);
}

}  // namespace
