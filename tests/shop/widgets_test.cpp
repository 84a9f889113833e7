// The shop entries: what they show, the purchase check, paying and the grant, on the real game
// data manager and shop, with the purchase hooks bound as the shop's templates bind them.
#include <gmock/gmock.h>

#include "shop/panel_shop.h"
#include "shop/ui_purchase_credit.h"
#include "shop/ui_purchase_offer.h"
#include "shop/ui_purchase_skill.h"
#include "shop/ui_purchase_skin.h"
#include "shop_fixture.h"
#include "toolkit/slider.h"
#include "toolkit/sprite.h"

namespace {

// Drives the shop's entry widgets through showing an item, checking a purchase, paying and
// granting. A test first sets up the player with Data(), then usually the shop, then gets a widget
// and gives it an item with Initialize() before calling Buy() or a pay step directly. Results are
// read from several sides: the live player, the stored copy, the widget's texts, the hooks raised
// and the log. Comparing the live player with the stored copy shows whether a change was also
// saved, and the log shows which branch ran.
class WidgetTest : public ShopTest {
 protected:
  void SetUp() override { Messages(); }
};

// The price text keeps its fraction, so 99.9 is shown as 99.9 although the purchase check counts
// it as 99. The two currencies also differ in spacing: " (c)100" against " (pc) 100".
TEST_F(WidgetTest, AnEntryShowsItsPictureNameAndPriceInItsCurrency) {
  Data();
  Shop();
  const std::tuple<float, bool, const char*> prices[] = {
      {100, false, " (c)100"}, {100, true, " (pc) 100"}, {99.9f, false, " (c)99.9"}, {0.5f, true, " (pc) 0.5"}};
  // One widget takes all four offers in turn, so each Initialize must fully replace the price text
  // of the one before.
  auto* widget = Widget<UiPurchaseItem>("UiPurchaseItem");
  for (auto [price, premium, text] : prices) {
    widget->Initialize(Offer("offer_a", price, premium));
    EXPECT_EQ(Text(widget, "Price"), text);
  }
  EXPECT_EQ(Text(widget, "Name"), "Nombre offer_a");
  EXPECT_EQ(widget->object().FindChild("Picture")->GetComponent<Sprite>()->spriteName, "pic_offer_a");
  EXPECT_TRUE(log.Contains("offer_a"));
}

// What Buy() decided: which hooks it raised and which message it played.
struct Outcome {
  // Counters rather than flags, so a hook raised twice by one Buy() fails the test. The order of
  // the fields matters, because the cases fill them by position: {0, 1, 0, 0} means one premium
  // hook and nothing else.
  int credit = 0, premium = 0, shortCredit = 0, shortRank = 0;
  bool creditsMessage = false, rankMessage = false;
};

// Runs Buy() on a widget whose hooks only count, which separates the decision from the payment. A
// rank below the requirement ends the check before any balance is looked at, so 1000 credits do
// not help a player of rank 2 against a requirement of 3.
TEST_F(WidgetTest, TheCheckTestsTheRankFirstThenTheBalanceOfThePricesCurrency) {
  Data();
  Shop();
  struct Case {
    const char* name;
    float price;
    bool premium;
    int balance, rank, requirement;
    Outcome want;
    const char* line;  // the balance line logged, "" for none
  };
  // Prices are cut to whole numbers before the comparison: 99.9 passes with a balance of 99, and
  // 0.5 passes with 0. The two shortages differ on purpose in what they expect: too few credits
  // only plays the message, while too few premium credits also raises the hook.
  const Case cases[] = {
      {"premium exactly enough", 30, true, 30, 0, 0, {0, 1, 0, 0}, "YES Player CREDIT 30Item PRice CREDIT 30"},
      {"99.9 costs 99", 99.9f, false, 99, 0, 0, {1, 0, 0, 0}, "YES Player CREDIT 99Item CREDIT PRice99"},
      {"0.5 costs 0", 0.5f, false, 0, 0, 0, {1, 0, 0, 0}, "YES Player CREDIT 0Item CREDIT PRice0"},
      {"rank before balance", 40, false, 1000, 2, 3, {0, 0, 0, 1, false, true}, ""},
      {"short of both: only the rank", 40, true, 0, 0, 1, {0, 0, 0, 1, false, true}, ""},
      {"credits short: message only", 40, false, 5, 0, 0, {0, 0, 0, 0, true, false}, "NO CREDIT 5NO CREDIT 40"},
      {"premium short: hook and message",
       40,
       true,
       5,
       0,
       0,
       {0, 0, 1, 0, true, false},
       "NO Player CREDIT 5NO PRice CREDIT 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the hooks are watched here: nothing is bound to pay.
    rt.Spawn(R"({"name": "Plain", "components": [{"type": "UiPurchaseItem"}]})");
    auto* widget = rt.engine.Find("Plain")->GetComponent<UiPurchaseItem>();
    auto item = Offer("offer_a", c.price, c.premium);
    item->rankrequirement = c.requirement;
    widget->Initialize(item);
    // Both balances get the same number, so the amount cannot reveal which one was tested; the
    // hook raised and the wording of the logged line do.
    Player().credits = Player().premiumcredits = c.balance;
    Player().rank = c.rank;
    Outcome got;
    widget->OnCreditPurchase.AddListener([&] { ++got.credit; });
    widget->OnPremiumCreditPurchase.AddListener([&] { ++got.premium; });
    widget->OnInsuifficentCredit.AddListener([&] { ++got.shortCredit; });
    widget->OnInsuifficentRank.AddListener([&] { ++got.shortRank; });
    // Initialize logs too, and the log is compared below as a whole, so only the lines of Buy()
    // may be left in it.
    log.Clear();
    widget->Buy();
    got.creditsMessage = Played("NoCredits");
    got.rankMessage = Played("NoRank");
    EXPECT_EQ(got.credit, c.want.credit);
    EXPECT_EQ(got.premium, c.want.premium);
    EXPECT_EQ(got.shortCredit, c.want.shortCredit);
    EXPECT_EQ(got.shortRank, c.want.shortRank);
    EXPECT_EQ(got.creditsMessage, c.want.creditsMessage);
    EXPECT_EQ(got.rankMessage, c.want.rankMessage);
    if (*c.line) {
      EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    } else {
      EXPECT_TRUE(log.Lines().empty()) << "no balance line when the rank decides";
    }
    EXPECT_EQ(Player().credits, c.balance) << "the check pays nothing";
    // The widget is looked up by name at the top of the loop, so this one has to be gone before
    // the next case spawns another "Plain". Its listeners also refer to `got`, which ends with
    // this pass.
    Object::Destroy(&widget->object());
    rt.Step();
  }
}

TEST_F(WidgetTest, AShortPremiumBalanceWithNothingBoundToItsHookStillShowsTheMessage) {
  Data(R"({"premiumcredits": 2})");
  Shop();
  auto* widget = Widget<UiPurchaseItem>("UiPurchaseItem");
  widget->Initialize(Offer("offer_a", 10, true));
  // An ASSERT, since the test proves nothing if a listener is bound after all.
  ASSERT_FALSE(widget->OnInsuifficentCredit.HasListeners());
  widget->Buy();
  EXPECT_TRUE(Played("NoCredits"));
}

// The balance of 50 covers the price of 20, so the purchase goes through the check and is logged,
// yet neither the live player nor the store changes.
TEST_F(WidgetTest, AnOfferGrantsNothingAndCostsNothing) {
  Data(R"({"credits": 50})");
  Shop();
  auto* offer = Widget<UiPurchaseOffer>("UiPurchaseOffer");
  offer->Initialize(Offer("offer_a", 20));
  offer->Buy();
  EXPECT_EQ(Player().credits, 50);
  EXPECT_TRUE(log.Contains("Is buying: offer_a With this PCredits20"));
  EXPECT_FALSE(AnythingStored());
}

TEST_F(WidgetTest, ACreditPackPaysThenGrantsAndOneStoreHoldsBoth) {
  auto* data = Data(R"({"credits": 100})");
  Shop();
  std::vector<int> balances;
  // Records each balance as it is announced. The end value alone would not show the order:
  // granting first would give 600 and then 560.
  auto sub = data->OnChangeCredits.Subscribe([&](int v) { balances.push_back(v); });
  auto* pack = Widget<UiPurchaseCredit>("UiPurchaseCredit");
  pack->Initialize(Credit("credits_500", 40, 500));
  EXPECT_TRUE(log.Contains("Override + Base is working"));
  pack->Buy();
  EXPECT_EQ(Player().credits, 560);
  EXPECT_EQ(balances, (std::vector<int>{60, 560})) << "paid first, then granted";
  EXPECT_EQ(Stored().credits, 560);
  EXPECT_TRUE(log.Contains("Im Paying 40"));

  auto* premiumPack = Widget<UiPurchaseCredit>("UiPurchaseCredit", "P");
  // Worked through: 30 less 29 leaves 1, and the 5 granted make 6.
  Player().premiumcredits = 30;
  premiumPack->Initialize(Credit("premium_5", 29.9f, 5, true, true));
  premiumPack->Buy();
  EXPECT_EQ(Player().premiumcredits, 6) << "29.9 costs 29";
  EXPECT_EQ(Stored().premiumcredits, 6);
  EXPECT_TRUE(log.Contains("Im Paying premium 29"));
}

TEST_F(WidgetTest, ASkillShowsItsLevelSliderAndRankLock) {
  Data(R"({"rank": 2})");
  auto* shop = Shop();
  shop->SkillsPower = Levels("power", 6);
  auto* widget = Widget<UiPurchasePower>("UiPurchasePower");
  auto level = Level("power_4", 4, 100, false, 3);
  widget->Initialize(level);
  EXPECT_EQ(Text(widget, "Level"), "Lvl 4");
  // Level 4 puts the slider at 4/19, about 0.21; the tolerance allows for float rounding.
  EXPECT_NEAR(widget->object().FindChild("Slider")->GetComponent<Slider>()->value(), 4.0f / 19, 1e-6);
  EXPECT_TRUE(widget->object().FindChild("Lock")->activeSelf());
  EXPECT_EQ(Text(widget, "Lock/Text"), "Rank 3 is required");
  EXPECT_EQ(log.Count("power_4"), 2) << "the power widget logs the id after the base";
  // Setting the rank directly does not refresh the widget, so ReInitialize has to read it again.
  // Rank 3 meets a requirement of 3, which opens the lock.
  Player().rank = 3;
  widget->ReInitialize();
  EXPECT_FALSE(widget->object().FindChild("Lock")->activeSelf());
  EXPECT_EQ(Text(widget, "Lock/Text"), "Rank 3 is required") << "the label is left as it was";
}

TEST_F(WidgetTest, ASkillIsPaidOnlyWhenALevelIsGrantedAndSaysWhenItIsAtTheTop) {
  Data(R"({"credits": 100, "premiumcredits": 100, "speedlvl": 3})");
  auto* shop = Shop();
  shop->SkillsSpeed = Levels("speed", 5);
  auto* widget = Widget<UiPurchaseSpeed>("UiPurchaseSpeed");
  // The player is at level 3, so this entry grants level 4 and takes 40 of the 100 credits. That
  // is the last level of the list, hence the changed price text.
  widget->Initialize(shop->SkillsSpeed[4]);  // 40 credits
  widget->Buy();
  EXPECT_EQ(Player().speedlvl, 4);
  EXPECT_EQ(Player().credits, 60);
  EXPECT_EQ(Stored().credits, 60);
  EXPECT_EQ(Text(widget, "Price"), "Nivel máximo");

  // Both balances, 60 and 100, cover the price of 40, so a refusal here can only come from the
  // level being at the top.
  for (bool premium : {false, true}) {
    auto top = Level("speed_4", 4, 40, premium);
    widget->Initialize(top);
    log.Clear();
    widget->Buy();
    EXPECT_EQ(Player().credits, 60);
    EXPECT_EQ(Player().premiumcredits, 100);
    EXPECT_EQ(Player().speedlvl, 4);
    EXPECT_TRUE(log.Contains("You cannot Purchased speed More: speed_4"));
    EXPECT_FALSE(log.Contains("Im Paying"));
  }
  // The price of 10 is covered as well, so it is the unknown id that stops the payment.
  widget->Initialize(Level("jump_1", 1, 10));
  widget->Buy();
  EXPECT_EQ(Player().credits, 60) << "an id naming no skill costs nothing";
  EXPECT_EQ(Stored().credits, 60);
}

TEST_F(WidgetTest, AnOwnedSkinIsChosenNotBoughtAndOnlyANewOneIsPaidFor) {
  Data(R"({"credits": 100, "skinsPurchased": ["skin_a"], "currentskin": "skin_a"})");
  auto* shop = Shop();
  int& cancelled = Counter(shop->OnCancelPurchase);
  auto* a = Widget<UiPurchaseSkin>("UiPurchaseSkin", "A");
  auto* b = Widget<UiPurchaseSkin>("UiPurchaseSkin", "B");
  a->Initialize(Skin("skin_a", 30));
  b->Initialize(Skin("skin_b", 30));
  EXPECT_EQ(Text(a, "Price"), "using");
  EXPECT_EQ(Text(b, "Price"), " (c)30");

  b->Buy();
  EXPECT_EQ(Player().credits, 70);
  EXPECT_EQ(Stored().skinsPurchased, (std::vector<std::string>{"skin_a", "skin_b"}));
  EXPECT_EQ(Stored().credits, 70);
  EXPECT_TRUE(log.Contains("I'm Paying wiht credits:  skin_b"));
  // Buying a skin adds it to the owned ones but does not put it on; that takes a second Buy().
  EXPECT_EQ(Player().currentskin, "skin_a");

  // However the pay step is reached for an owned skin, it pays nothing.
  b->BuyItemCredits();
  b->BuyItemPremiumCredits();
  // Each direct call to a pay step raises the cancel hook once, whichever currency it is for.
  EXPECT_EQ(cancelled, 2);
  EXPECT_EQ(Player().credits, 70);
  EXPECT_EQ(log.Count("We had that skill: skin_b"), 2);

  b->Buy();  // owned: chosen
  // A second payment would have left 40.
  EXPECT_EQ(Player().credits, 70);
  EXPECT_EQ(Stored().currentskin, "skin_b");
}

TEST_F(WidgetTest, ChoosingASkinSwapsUsingAndUseInEveryEnabledSkinWidget) {
  Data(R"({"skinsPurchased": ["skin_a", "skin_b"], "currentskin": "skin_a"})");
  Shop();
  auto* a = Widget<UiPurchaseSkin>("UiPurchaseSkin", "A");
  auto* b = Widget<UiPurchaseSkin>("UiPurchaseSkin", "B");
  auto* other = Widget<UiPurchaseSkin>("UiPurchaseSkin", "C");
  auto* off = Widget<UiPurchaseSkin>("UiPurchaseSkin", "Off");
  a->Initialize(Skin("skin_a", 30));
  b->Initialize(Skin("skin_b", 30));
  other->Initialize(Skin("skin_c", 30));
  // Shows the same skin as the first widget, so the only difference between the two is that this
  // one is disabled when the choice changes.
  off->Initialize(Skin("skin_a", 30));
  EXPECT_EQ(Text(a, "Price"), "using");
  EXPECT_EQ(Text(b, "Price"), "use");
  off->object().SetActive(false);

  b->Buy();
  EXPECT_EQ(Text(a, "Price"), "use");
  EXPECT_EQ(Text(b, "Price"), "using");
  EXPECT_EQ(Text(other, "Price"), " (c)30") << "a skin not owned keeps its price";
  EXPECT_EQ(Text(off, "Price"), "using") << "a disabled widget follows nothing";
  EXPECT_TRUE(log.Contains("skin_bis equal to skin_a"));
  EXPECT_TRUE(log.Contains("is equal to Using"));
  // No Initialize is called here: enabling alone must bring the text up to date.
  off->object().SetActive(true);
  EXPECT_EQ(Text(off, "Price"), "use") << "enabled again, it shows the skin of that moment";
}

TEST_F(WidgetTest, ASkinLockedByRankShowsWhatItNeeds) {
  Data(R"({"rank": 1})");
  Shop();
  auto* skin = Widget<UiPurchaseSkin>("UiPurchaseSkin");
  skin->Initialize(Skin("skin_x", 30, false, 4));
  EXPECT_TRUE(skin->object().FindChild("Lock")->activeSelf());
  EXPECT_EQ(Text(skin, "Lock/Text"), "Rank 4 is required");
}

// However a purchase is reached, the price is taken only from a balance that covers it.
TEST_F(WidgetTest, NoPathPaysBelowZero) {
  // Each balance is one short of the price of 11 used below, the closest case that must still be
  // refused.
  Data(R"({"credits": 10, "premiumcredits": 10, "rank": 0})");
  auto* shop = Shop();
  shop->SkillsShield = Levels("shield", 3);
  auto* credit = Widget<UiPurchaseCredit>("UiPurchaseCredit", "C");
  auto* skill = Widget<UiPurchaseShield>("UiPurchaseShield", "K");
  auto* skin = Widget<UiPurchaseSkin>("UiPurchaseSkin", "S");
  credit->Initialize(Credit("credits_x", 11, 100, false, false));
  skill->Initialize(Level("shield_1", 1, 11));
  skin->Initialize(Skin("skin_x", 11));
  const std::vector<UiPurchaseItem*> widgets = {credit, skill, skin};
  // Buy() goes through the check, while the two pay steps are called without it, so they have to
  // refuse by themselves.
  for (UiPurchaseItem* w : widgets) {
    w->Buy();
    w->BuyItemCredits();
    w->BuyItemPremiumCredits();
  }
  // Within the balance but above the rank, or a price below zero that would add: refused as well.
  skin->Initialize(Skin("skin_y", 1, false, 5));
  // The price of 1 fits the balance of 10, which leaves the rank, 0 against 5, as the reason to
  // refuse.
  skin->BuyItemCredits();
  // Subtracting -5 would raise the balance from 10 to 15, so a test for "balance covers price"
  // alone would let it through.
  credit->Initialize(Credit("credits_y", -5, 100));
  credit->Buy();
  EXPECT_EQ(Player().credits, 10);
  EXPECT_EQ(Player().premiumcredits, 10);
  EXPECT_TRUE(Player().skinsPurchased.empty());
  EXPECT_EQ(Player().shieldlvl, 0);
  EXPECT_FALSE(AnythingStored());
}

TEST_F(WidgetTest, PressingAnEntryMakesItTheLastPressedAndRaisesItsHook) {
  Data();
  Shop();
  // The panel must exist before the press, as the pressed entry is recorded on its instance.
  rt.Spawn(R"({"name": "Panel", "components": [{"type": "PanelShop"}]})");
  auto* widget = Widget<UiPurchaseItem>("UiPurchaseItem");
  int& pressed = Counter(widget->OnPreBuyClicked);
  widget->PreBuy();
  EXPECT_EQ(PanelShop::Instance()->lastShopItem.get(), widget);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
