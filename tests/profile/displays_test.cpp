/*
 * Drives the profile displays end to end: a manager is spawned from JSON with chosen player data,
 * objects with labels, sliders and sprites are spawned with their bindings, and the tests change
 * the data and read back what is shown. The bar's bindings listen to the manager's change events
 * while enabled, so a change can be checked without stepping a frame. The manager is spawned
 * before the displays because they take their first values from it. The last test covers the
 * rank-up card, which also involves sound and game time.
 */
#include "engine/log.h"
#include "profile/info_player_top_bar_manager.h"
#include "profile/panel_debug.h"
#include "profile/ui_data_credits.h"
#include "profile/ui_data_experience.h"
#include "profile/ui_data_premium_credits.h"
#include "profile/ui_data_rank.h"
#include "profile/ui_rank_up.h"
#include "profile_fixture.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"
#include "toolkit/sprite.h"

namespace {

class DisplaysTest : public ProfileTest {
 protected:
  // A bar like the main menu's: one object per binding.
  void SpawnBar() {
    // A reference such as @./Slider is resolved from the object that carries the component. The
    // balances start as "?" so that a binding that writes nothing is noticed.
    auto roots = rt.Spawn(R"({"name": "Bar", "children": [
      {"name": "Credits", "components": [{"type": "Label", "text": "?"}, {"type": "UiDataCredits"}]},
      {"name": "Premium", "components": [{"type": "Label", "text": "?"}, {"type": "UiDataPremiumCredits"}]},
      {"name": "Exp", "children": [
         {"name": "Slider", "components": [{"type": "Slider"}]},
         {"name": "Text", "components": [{"type": "Label"}]}],
       "components": [{"type": "UiDataExperience", "expSlider": "@./Slider", "expText": "@./Text"}]},
      {"name": "Rank", "children": [
         {"name": "Badge", "components": [{"type": "Sprite"}]},
         {"name": "Name", "components": [{"type": "Label"}]}],
       "components": [{"type": "UiDataRank", "rankText": "@./Name", "rankSprite": "@./Badge"}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    bar = roots[0];
  }
  // The helpers below use the result without a null check, so a path must exist in the JSON of
  // SpawnBar and its object must carry the component asked for. They are usable only after
  // SpawnBar.
  Object* Child(const std::string& path) { return bar->FindChild(path); }
  std::string Text(const std::string& path) { return Child(path)->GetComponent<Label>()->text; }
  float SliderValue() { return Child("Exp/Slider")->GetComponent<Slider>()->value(); }
  std::string Badge() { return Child("Rank/Badge")->GetComponent<Sprite>()->spriteName; }

  // Null until SpawnBar has run; not owned by the test, and dangling once the object is destroyed.
  Object* bar = nullptr;
};

TEST_F(DisplaysTest, ShowTheLiveValuesWhenEnabled) {
  auto* m = SpawnManager(R"("loadOnStart": false,
      "dataPlayer": {"credits": 0, "premiumcredits": 7, "rank": 1, "experience": 150})");
  ASSERT_TRUE(m);
  m->UpdateCredits(-20);  // only play takes a balance below zero
  SpawnBar();
  EXPECT_EQ(Text("Credits"), "-20");
  EXPECT_EQ(Text("Premium"), "7");
  // Rank 1 needs 300 experience, so 150 is half of the slider.
  EXPECT_FLOAT_EQ(SliderValue(), 0.5f);
  EXPECT_EQ(Text("Exp/Text"), "Exp: 150/300");
  EXPECT_EQ(Text("Rank/Name"), "Gakkosei");
  EXPECT_EQ(Badge(), "rank_1");
}

TEST_F(DisplaysTest, FollowEveryChangeWhileEnabled) {
  auto* m = SpawnManager(R"("loadOnStart": false, "dataPlayer": {"experience": 90})");
  SpawnBar();
  m->UpdateCredits(15);
  m->UpdatePremiumCredits(-4);
  EXPECT_EQ(Text("Credits"), "15");
  EXPECT_EQ(Text("Premium"), "-4");

  // 90 + 30 = 120 passes the 100 that rank 0 needs; the remaining 20 count towards the 300 of rank
  // 1.
  m->UpdateExperience(30);  // rank-up: the rank arrives before the experience
  EXPECT_EQ(Text("Exp/Text"), "Exp: 20/300");
  EXPECT_NEAR(SliderValue(), 20.0f / 300.0f, 1e-6);
  EXPECT_EQ(Text("Rank/Name"), "Gakkosei");
  EXPECT_EQ(Badge(), "rank_1");

  // 20 + 400 = 420, less the 300 of rank 1, leaves 120 at rank 2.
  m->UpdateExperience(400);  // 420 at rank 1: rank 2, 120 of 500
  EXPECT_EQ(Text("Exp/Text"), "Exp: 120/500");
  // Calls the display directly, past the manager, which would have turned 900 into a rank-up. This
  // gives a value above the limit: the text shows it as it is, the slider stops at full.
  Child("Exp")->GetComponent<UiDataExperience>()->UpdateExperience(900);
  EXPECT_EQ(Text("Exp/Text"), "Exp: 900/500");
  EXPECT_FLOAT_EQ(SliderValue(), 1.0f);  // the slider keeps itself within 0 to 1

  // A reset without callback leaves the rank shown until the next rank change.
  rt.Create("Debug")->AddComponent<PanelDebug>()->Reset();
  EXPECT_EQ(Text("Rank/Name"), "Genin");
  m->UpdateRank(0);
  EXPECT_EQ(Text("Rank/Name"), "Shoshin");
  EXPECT_EQ(Badge(), "rank_0");
}

TEST_F(DisplaysTest, StaySilentWhileDisabledAndCatchUpWhenEnabledAgain) {
  auto* m = SpawnManager(R"("loadOnStart": false, "dataPlayer": {"credits": 1})");
  SpawnBar();
  // The starting count matters: without it, the zero after disabling could also mean that nothing
  // ever subscribed.
  EXPECT_EQ(m->OnChangeCredits.ListenerCount(), 1u);
  // One display goes silent through its object, the other through its component alone; both ways
  // must drop the subscription.
  Child("Credits")->SetActive(false);
  Child("Rank")->GetComponent<UiDataRank>()->SetEnabled(false);
  EXPECT_EQ(m->OnChangeCredits.ListenerCount(), 0u);
  EXPECT_EQ(m->OnChangeRank.ListenerCount(), 0u);

  m->UpdateCredits(41);
  m->UpdateRank(3);
  // The old texts stay, although the manager already holds 42 credits and rank 3.
  EXPECT_EQ(Text("Credits"), "1");
  EXPECT_EQ(Text("Rank/Name"), "Shoshin");

  Child("Credits")->SetActive(true);
  Child("Rank")->GetComponent<UiDataRank>()->SetEnabled(true);
  // 1 + 41 = 42, read from the manager on enabling, since the event itself was missed.
  EXPECT_EQ(Text("Credits"), "42");
  EXPECT_EQ(Text("Rank/Name"), "Chunin Lvl 1");
  EXPECT_EQ(m->OnChangeCredits.ListenerCount(), 1u);  // subscribed once, not twice
}

TEST_F(DisplaysTest, CreditDisplaysTakeTheLabelOnTheirOwnObject) {
  SpawnManager(R"("loadOnStart": false, "dataPlayer": {"credits": 3})");
  auto roots = rt.Spawn(R"({"name": "Root", "children": [
      {"name": "Other", "components": [{"type": "Label", "text": "other"}]},
      {"name": "Own", "components": [{"type": "Label"}, {"type": "UiDataCredits", "creditText": "@../Other"}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  // The label beside the component wins over the creditText reference, which points to a sibling
  // here.
  EXPECT_EQ(roots[0]->FindChild("Own")->GetComponent<Label>()->text, "3");
  EXPECT_EQ(roots[0]->FindChild("Other")->GetComponent<Label>()->text, "other");
}

TEST_F(DisplaysTest, WhenTheManagerIsGoneFirstDisablingSkipsTheUnsubscription) {
  auto* m = SpawnManager(R"("loadOnStart": false)");
  SpawnBar();
  Object::Destroy(&m->object());
  rt.Step();
  // With a manager still present, the steps below would take the ordinary unsubscription path and
  // prove nothing.
  ASSERT_EQ(GameDataManager::Instance(), nullptr);
  LogCapture log;
  bar->SetActive(false);  // every binding is disabled with no manager left
  bar->SetActive(true);   // and enabled again: nothing to show, nothing to follow
  Object::Destroy(bar);
  rt.Step();
  EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(DisplaysTest, TopBarRefreshPutsTheLiveBalancesOnItsLabels) {
  auto* m = SpawnManager(R"("loadOnStart": false, "dataPlayer": {"credits": 5, "premiumcredits": 2})");
  auto roots = rt.Spawn(R"({"name": "Top", "children": [
      {"name": "C", "components": [{"type": "Label"}]}, {"name": "P", "components": [{"type": "Label"}]}],
      "components": [{"type": "InfoPlayerTopBarManager", "creditsText": "@./C", "premiumCreditsText": "@./P"}]})");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->FindChild("C")->GetComponent<Label>()->text, "5");
  m->dataPlayer.credits += 150;  // as a grant that skipped the callbacks
  m->dataPlayer.premiumcredits = 9;
  // The direct writes above raised no event, so the labels can only reach 5 + 150 = 155 and 9
  // through this call.
  InfoPlayerTopBarManager::Instance()->RefreshInfo();
  EXPECT_EQ(roots[0]->FindChild("C")->GetComponent<Label>()->text, "155");
  EXPECT_EQ(roots[0]->FindChild("P")->GetComponent<Label>()->text, "9");
}

}  // namespace

namespace {

TEST_F(ProfileTest, ARankUpIsCelebratedWhereItHappensForAFewSecondsAndALowerRankIsNot) {
  auto* data = SpawnManager();
  auto roots = rt.Spawn(R"({"name": "RankUp", "components": [{"type": "UiRankUp", "view": "@./Card",
      "rankText": "@./Card/Name", "rankSprite": "@./Card/Badge"}], "children": [
      {"name": "Card", "active": false, "children": [
        {"name": "Badge", "components": [{"type": "Sprite"}]}, {"name": "Name", "components": [{"type": "Label"}]}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  Object* card = roots[0]->FindChild("Card");
  // Set directly in the record, so the card sees no event until the next line, where 90 + 30 = 120
  // crosses the 100 of rank 0.
  data->dataPlayer.experience = 90;
  data->UpdateExperience(30);
  ASSERT_TRUE(card->activeSelf());
  EXPECT_EQ(card->FindChild("Name")->GetComponent<Label>()->text, "Gakkosei");
  EXPECT_EQ(card->FindChild("Badge")->GetComponent<Sprite>()->spriteName, "rank_1");
  EXPECT_EQ(rt.audio.Count("sound", "posButton"), 1);
  rt.Advance(3.2);
  EXPECT_FALSE(card->activeSelf()) << "a short celebration";
  // 20 left over + 10 = 30 of 300: no new rank, so the card stays hidden and the sound count stays
  // at one.
  data->UpdateExperience(10);
  data->UpdateRank(0);
  EXPECT_FALSE(card->activeSelf()) << "experience without a new rank, or a rank set lower";
  EXPECT_EQ(rt.audio.Count("sound", "posButton"), 1);
}

}  // namespace
