// The die in the skin in use, and the reward of a finished countdown that pays for skins.
#include <gmock/gmock.h>

#include "play/counter_manager.h"
#include "play/dice_view.h"
#include "shop/ui_challenge_reward.h"
#include "shop/ui_dice_skin.h"
#include "shop/ui_purchase_skin.h"
#include "shop_fixture.h"
#include "toolkit/mesh.h"
#include "video/video_player_manager.h"

namespace {

class DieSkinTest : public ShopTest {
 protected:
  // The white face given here is the scene's own look, the one the die must keep when no skin
  // applies. Returns null if nothing was spawned.
  DiceView* SpawnDie() {
    auto roots = rt.Spawn(R"({"name": "Die", "components": [{"type": "Mesh", "size": [300, 300]},
        {"type": "DiceView", "faceColor": "#ffffff"}, {"type": "UiDiceSkin"}]})");
    return roots.empty() ? nullptr : roots[0]->GetComponent<DiceView>();
  }
  std::shared_ptr<DataSkin> Textured(const std::string& id, Color face, const std::string& texture) {
    auto skin = Skin(id, 10);
    DiceLook look;
    look.faceColor = face;
    look.texture = texture;
    skin->skinobject = std::make_shared<const DiceLook>(look);
    return skin;
  }
};

TEST_F(DieSkinTest, TheDieIsDrawnInTheSkinInUseAndFollowsTheNextChoice) {
  auto* data = Data(R"({"skinsPurchased": ["skin_red", "skin_wood"], "currentskin": "skin_red"})");
  auto* shop = Shop();
  auto red = Textured("skin_red", {1, 0, 0, 1}, ""), wood = Textured("skin_wood", {1, 1, 1, 1}, "tex_madera");
  shop->Skins = {red, wood};
  auto* die = SpawnDie();
  ASSERT_TRUE(die);
  // Checked without stepping the runtime: the die already has the skin's look when Spawn returns.
  EXPECT_EQ(die->Look(), *red->skinobject);

  auto* widget = Widget<UiPurchaseSkin>("UiPurchaseSkin");
  widget->Initialize(wood);
  // The change goes through the data manager and not the die. The die already on the table takes
  // the new look at once, and its texture reaches the Mesh.
  data->UpdateCurrentSkin(*widget, *wood);
  EXPECT_EQ(die->Look(), *wood->skinobject);
  EXPECT_EQ(die->object().GetComponent<Mesh>()->texture, "tex_madera");
}

TEST_F(DieSkinTest, WithoutASkinTheShopSellsTheDieKeepsTheScenesLook) {
  // One player has no current skin, the other names a skin that is absent from the shop's list;
  // both must leave the die as the scene made it.
  for (const char* player : {"{}", R"({"currentskin": "skin_gone"})"}) {
    Data(player);
    Shop()->Skins = {Textured("skin_red", {1, 0, 0, 1}, "")};
    auto* die = SpawnDie();
    DiceLook scene;
    scene.faceColor = {1, 1, 1, 1};
    EXPECT_EQ(die->Look(), scene) << player;
    // Clears the scene so the second player gets its own managers and die. An object with several
    // components is passed to Destroy more than once, and the step lets the removal finish before
    // the next round spawns.
    for (Component* c : rt.engine.AllComponents()) Object::Destroy(&c->object());
    rt.Step();
  }
}

class RewardTest : public ShopTest {
 protected:
  void SetUp() override {
    // Chosen so that one reward crosses a rank: 90 + 25 = 115 experience, which becomes rank 1
    // with 15 left, while credits go from 5 to 15.
    Data(R"({"credits": 5, "experience": 90})");
    auto roots = rt.Spawn(R"({"name": "Timer", "components": [{"type": "CounterManager"}], "children": [
        {"name": "Reward", "components": [{"type": "Label"},
          {"type": "UiChallengeReward", "counter": "@../", "rewardText": "@.", "experience": 25, "credits": 10}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    counter = roots[0]->GetComponent<CounterManager>();
    reward = roots[0]->FindChild("Reward")->GetComponent<UiChallengeReward>();
    screen = rt.Create("VideoScreen")->AddComponent<VideoPlayerManager>();
    // Each test starts with one challenge drawn and not yet paid, so the first end of a countdown
    // can pay.
    Draw("QVSITU0007");
  }
  // A challenge found by the scanner reaches the video screen.
  void Draw(const std::string& id, const std::string& type = "situacion") {
    QRCodeData code;
    code.id = code.name = id;
    code.typecode = type;
    // SetVideoURL is the call that makes a challenge payable. The instruction video in a later
    // test goes through SetCodeandPlay and earns nothing.
    screen->SetVideoURL(code);
  }
  CounterManager* counter = nullptr;
  UiChallengeReward* reward = nullptr;
  VideoPlayerManager* screen = nullptr;
};

TEST_F(RewardTest, AFinishedCountdownPaysExperienceAndCreditsAndStoresThem) {
  // Counter returns a reference that keeps counting, so it must be bound as int&; a plain int
  // would stay at the value it had here.
  int& rewarded = Counter(reward->OnRewarded);
  counter->OnEndCount.Raise();
  EXPECT_EQ(Player().credits, 15);
  EXPECT_EQ(Player().experience, 15) << "100 reached: rank 1 with the surplus";
  EXPECT_EQ(Player().rank, 1);
  EXPECT_EQ(Stored().credits, 15);
  EXPECT_EQ(Stored().rank, 1);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(Text(reward, ""), "+10 créditos   +25 exp");
}

TEST_F(RewardTest, AChallengePaysOnceHoweverManyCountdownsEndOnItAndTheNextDrawPaysAgain) {
  int& rewarded = Counter(reward->OnRewarded);
  for (int i = 0; i < 5; ++i) counter->OnEndCount.Raise();
  EXPECT_EQ(Player().credits, 15);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(Text(reward, ""), "Este reto ya dio su premio");
  // An instruction video played on the screen is no new challenge; the same challenge drawn again is.
  QRCodeData instruction;
  instruction.id = instruction.name = "Cómo jugar";
  instruction.typecode = "instruction";
  screen->SetCodeandPlay(instruction);
  counter->OnEndCount.Raise();
  EXPECT_EQ(Player().credits, 15);
  // Same id as the challenge already paid: the claim is tied to the draw, not to the id. Of the
  // two raises that follow only the first pays, taking credits from 15 to 25.
  Draw("QVSITU0007");
  counter->OnEndCount.Raise();
  counter->OnEndCount.Raise();
  EXPECT_EQ(Player().credits, 25);
  EXPECT_EQ(rewarded, 2);
}

TEST_F(RewardTest, NothingIsPaidBeforeAnyChallengeIsDrawn) {
  // SetUp has already drawn a challenge, so its screen is replaced by a fresh one that has shown
  // none. The text then stays empty too, without the "already paid" message.
  Object::Destroy(&screen->object());
  rt.Step();
  screen = rt.Create("VideoScreen")->AddComponent<VideoPlayerManager>();
  counter->OnEndCount.Raise();
  EXPECT_EQ(Player().credits, 5);
  EXPECT_EQ(Text(reward, ""), "");
}

TEST_F(RewardTest, OnlyWhileEnabledAndNeverANegativeAmount) {
  reward->object().SetActive(false);
  counter->OnEndCount.Raise();
  EXPECT_EQ(Player().credits, 5);
  EXPECT_FALSE(AnythingStored());
  reward->object().SetActive(true);
  reward->credits = -50;
  reward->experience = -50;
  // A fresh draw makes sure a payment is due, so the unchanged 5 credits and 90 experience come
  // from the negative amounts being ignored and not from a challenge already claimed.
  Draw("QVSITU0008");
  counter->OnEndCount.Raise();
  EXPECT_EQ(Player().credits, 5);
  EXPECT_EQ(Player().experience, 90);
}

}  // namespace
