/*
 * Runs GameDataManager against a real save-game store, from loading at start through live changes
 * to explicit saves. The manager reads the store while it is spawned, so a test seeds records and
 * the device language first and spawns afterwards. From there the Update methods change the live
 * records in memory, subscribed callbacks push the new values into local vectors, and the tests
 * compare fields, callback order and stored contents. The live records and the stored ones are
 * separate until something saves.
 */
#include "profile/game_data_manager.h"

#include <gmock/gmock.h>

#include <climits>

#include "engine/log.h"
#include "profile/data_skin.h"
#include "profile/panel_debug.h"
#include "profile_fixture.h"

// The shop's skin widget: the manager only passes it on, so an empty stand-in is enough here.
class UiPurchaseSkin {};

namespace {

using GameDataManagerTest = ProfileTest;

TEST_F(GameDataManagerTest, FirstLaunchWithNothingStoredStartsFromTheTemplate) {
  // This has to come before the spawn, because empty languages are filled in from the device while
  // the manager starts.
  rt.device.language = "Spanish";
  auto* m = SpawnManager(R"("defaultDataplayer": {"credits": 50, "nickname": "ignored", "id": "ignored"})");
  ASSERT_TRUE(m);
  const DataPlayer& p = m->dataPlayer;
  EXPECT_EQ(p.id.size(), 8u);
  EXPECT_NE(p.id, "ignored");
  // The id and nickname of the template are both replaced: a fresh 8-character id is drawn and the
  // nickname is built from it.
  EXPECT_EQ(p.nickname, "Guess" + p.id);
  EXPECT_EQ(p.credits, 50);  // the template's own values stay
  EXPECT_EQ(p.rank, 0);
  EXPECT_EQ(p.experience, 0);
  // The generated id is also put into the template, so the template and the live player agree
  // after the start.
  EXPECT_EQ(m->defaultDataplayer.id, p.id);
  EXPECT_FLOAT_EQ(m->dataGame.volume, 0.5f);
  EXPECT_EQ(p.lang, "Spanish");
  EXPECT_EQ(m->dataGame.lang, "Spanish");
  // Notifications are not part of the load at start; the optional stays empty until
  // LoadNotifications is called.
  EXPECT_FALSE(m->dataNotifications.has_value());
  EXPECT_TRUE(Store().Identifiers().empty());  // loading stores nothing
}

TEST_F(GameDataManagerTest, StoredRecordsAreLoadedAndOnlyMissingLanguagesFilled) {
  DataPlayer stored;
  stored.id = "AAAABBBB";
  stored.nickname = "Ana";
  stored.credits = 75;
  stored.rank = 4;
  DataGame settings;
  settings.lang = "";  // present but empty stays empty
  settings.isTutorialCompleted = true;
  ASSERT_TRUE(Store().Save("brizolendat", stored));
  ASSERT_TRUE(Store().Save("setdat", settings));
  rt.device.language = "German";

  auto* m = SpawnManager();
  EXPECT_EQ(m->dataPlayer.nickname, "Ana");
  EXPECT_EQ(m->dataPlayer.credits, 75);
  EXPECT_EQ(m->dataPlayer.rank, 4);
  // The player's language is a plain string, so an empty one counts as missing and takes the
  // device language. In the settings it is an optional, where only an absent value is filled.
  EXPECT_EQ(m->dataPlayer.lang, "German");
  EXPECT_EQ(m->dataGame.lang, "");
  EXPECT_TRUE(m->dataGame.isTutorialCompleted);
}

// The record in the store has 999 credits and the component's JSON has 5, so the 5 shows that the
// store was not read.
TEST_F(GameDataManagerTest, WithoutLoadOnStartTheConfiguredRecordsStay) {
  DataPlayer stored;
  stored.credits = 999;
  ASSERT_TRUE(Store().Save("brizolendat", stored));
  auto* m = SpawnManager(R"("loadOnStart": false, "dataPlayer": {"credits": 5, "lang": "French"},
                            "dataGame": {"volume": 0.25})");
  EXPECT_EQ(m->dataPlayer.credits, 5);
  EXPECT_EQ(m->dataPlayer.lang, "French");
  EXPECT_FLOAT_EQ(m->dataGame.volume, 0.25f);
  // The language is filled in even with loading switched off, since the configured settings name
  // none.
  EXPECT_EQ(m->dataGame.lang, "Spanish");
}

TEST_F(GameDataManagerTest, AnUnreadablePlayerRecordGivesAFirstLaunchPlayerAndIsKept) {
  // Write stores raw bytes without encoding a record, which is how a record that can't be decoded
  // gets into the store.
  ASSERT_TRUE(Store().Write("brizolendat", {0xff, 0x00, 0x17}));
  // The capture must exist before the spawn, because the error is logged while the manager loads.
  LogCapture log;
  auto* m = SpawnManager();
  EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(log.Contains("brizolendat"));
  EXPECT_EQ(m->dataPlayer.nickname, "Guess" + m->dataPlayer.id);
  // The unreadable bytes are kept unchanged under the identifier with ".corrupt" appended, so a
  // later save of the new player can't overwrite them.
  EXPECT_EQ(Store().Read("brizolendat.corrupt"), (ISaveGameStore::Bytes{0xff, 0x00, 0x17}));
}

TEST_F(GameDataManagerTest, RankTableCoversEveryRank) {
  struct Row {
    int rank, id;
    const char* sprite;
    const char* name;
    // Experience needed at this rank to move on to the next one.
    int req;
  };
  // Ranks outside 0 to 9 all give the row with id 10 instead of failing, negative ones included.
  // The id that comes back can therefore differ from the rank asked for: 12 and -1 both return id
  // 10 and the requirement 4000.
  const Row rows[] = {
      {0, 0, "rank_0", "Shoshin", 100},
      {1, 1, "rank_1", "Gakkosei", 300},
      {2, 2, "rank_2", "Genin", 500},
      {3, 3, "rank_3", "Chunin Lvl 1", 800},
      {4, 4, "rank_3", "Chunin Lvl 2", 1000},
      {5, 5, "rank_4", "Jonin Lvl 1", 1200},
      {6, 6, "rank_4", "Jonin Lvl 2", 1500},
      {7, 7, "rank_5", "Tokubetsu Jonin Lvl 1", 2000},
      {8, 8, "rank_5", "Tokubetsu Jonin Lvl 2", 2500},
      {9, 9, "rank_6", "Master Namek", 3000},
      {10, 10, "rank_10", "Shoshin", 4000},
      {12, 10, "rank_10", "Shoshin", 4000},
      {INT_MAX, 10, "rank_10", "Shoshin", 4000},
      {-1, 10, "rank_10", "Shoshin", 4000},
      {INT_MIN, 10, "rank_10", "Shoshin", 4000},
  };
  for (const auto& r : rows)
    EXPECT_EQ(GameDataManager::GetRankInfo(r.rank), RankInfo(r.id, r.sprite, r.name, r.req)) << r.rank;
}

// UpdateExperience adds the amount, compares the total with the requirement of the current rank
// and, if it is reached, subtracts that requirement and raises the rank by one. From rank 0 with
// 90, adding 30 makes 120, which meets 100 and leaves rank 1 with 20.
TEST_F(GameDataManagerTest, ExperienceMovesUpOneRankPerCallAndCarriesTheSurplus) {
  struct Case {
    int rank, experience, add;
    int wantRank, wantExperience;
  };
  const Case cases[] = {
      {0, 90, 30, 1, 20},                          // rank-up with surplus
      {0, 0, 100, 1, 0},                           // reaching the requirement exactly is enough
      {0, 0, 450, 1, 350},                         // one rank per call, even past the next requirement
      {1, 350, 0, 2, 50},                          // ... the next call, even with nothing, moves up again
      {0, 10, 20, 0, 30},                          // below the requirement
      {9, 2990, 10, 10, 0}, {12, 3999, 1, 13, 0},  // past the table the last row's 4000 applies
      {-1, 0, 5, -1, 5},
  };
  auto* m = SpawnManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rank) + "/" + std::to_string(c.experience) + "+" + std::to_string(c.add));
    m->dataPlayer.rank = c.rank;
    m->dataPlayer.experience = c.experience;
    // Declared before the subscriptions, so it is destroyed after them and no listener outlives
    // the vector it writes to.
    std::vector<std::string> events;
    // The listener reads the live experience during the callback, which shows that the surplus has
    // already been carried over when the rank change is announced.
    auto a = m->OnChangeRank.Subscribe([&](const RankInfo& r) {
      events.push_back("rank " + std::to_string(r.id) + " " + r.rankname + " " + std::to_string(r.rankExpReq) +
                       " with experience " + std::to_string(m->dataPlayer.experience));
    });
    auto b = m->OnChangedExperience.Subscribe([&](int e) { events.push_back("experience " + std::to_string(e)); });
    m->UpdateExperience(c.add);
    EXPECT_EQ(m->dataPlayer.rank, c.wantRank);
    EXPECT_EQ(m->dataPlayer.experience, c.wantExperience);
    // A rank-up raises the rank callback and then the experience callback; without one, only the
    // experience callback is raised, even when the amount is 0.
    ASSERT_EQ(events.size(), c.wantRank != c.rank ? 2u : 1u);
    EXPECT_EQ(events.back(), "experience " + std::to_string(c.wantExperience));
    if (c.rank == 0 && c.add == 30) {
      // The callback receives the data of the new rank, so the requirement is 300 and no longer
      // the 100 just met.
      EXPECT_EQ(events.front(), "rank 1 Gakkosei 300 with experience 20");
    }
  }
}

TEST_F(GameDataManagerTest, BalancesChangeWithoutLimitAndRaiseTheNewBalance) {
  auto* m = SpawnManager();
  m->dataPlayer.credits = 30;
  m->dataPlayer.premiumcredits = 1;
  std::vector<int> credits, premium;
  auto a = m->OnChangeCredits.Subscribe([&](int v) { credits.push_back(v); });
  // The factor 100 tells the two listeners apart, so -20 followed by -2000 proves that they are
  // called in the order of subscription.
  auto b = m->OnChangeCredits.Subscribe([&](int v) { credits.push_back(v * 100); });  // second listener, second
  auto c = m->OnChangePremiumCredits.Subscribe([&](int v) { premium.push_back(v); });
  m->UpdateCredits(-50);
  m->UpdatePremiumCredits(-3);
  // 30 - 50 gives -20: a balance may go below zero, and neither method refuses a change for lack
  // of funds.
  EXPECT_EQ(m->dataPlayer.credits, -20);
  EXPECT_EQ(credits, (std::vector<int>{-20, -2000}));
  EXPECT_EQ(premium, std::vector<int>{-2});
  // Raising with nobody listening is harmless.
  a.Reset();
  b.Reset();
  m->UpdateCredits(5);
  // The size is still 2 because both credit listeners were released before the last update.
  EXPECT_EQ(credits.size(), 2u);
}

TEST_F(GameDataManagerTest, BalancesExperienceAndRanksStopAtTheirLimitsInsteadOfWrapping) {
  auto* m = SpawnManager();
  auto* panel = rt.Create("Debug")->AddComponent<PanelDebug>();
  std::vector<int> credits, premium;
  auto a = m->OnChangeCredits.Subscribe([&](int v) { credits.push_back(v); });
  auto b = m->OnChangePremiumCredits.Subscribe([&](int v) { premium.push_back(v); });
  m->dataPlayer.credits = INT_MAX - 5;
  // The panel adds 10 where only 5 fit, so the sum stops at INT_MAX instead of overflowing.
  panel->AddCredits();
  m->UpdateCredits(INT_MAX);
  m->dataPlayer.credits = INT_MIN + 1;
  m->UpdateCredits(-50);
  // Three updates give three callbacks: the second one changes nothing, as the balance is already
  // at its limit, yet it is still announced.
  EXPECT_EQ(credits, (std::vector<int>{INT_MAX, INT_MAX, INT_MIN}));
  m->dataPlayer.premiumcredits = INT_MAX;
  panel->AddPC();
  // INT_MAX + INT_MIN is -1, which fits in an int; the next call would pass the lower limit and
  // stops at INT_MIN.
  m->UpdatePremiumCredits(INT_MIN);  // a change in range still applies
  m->UpdatePremiumCredits(INT_MIN);
  EXPECT_EQ(premium, (std::vector<int>{INT_MAX, -1, INT_MIN}));

  m->dataPlayer.rank = 0;
  m->dataPlayer.experience = 10;
  m->UpdateExperience(INT_MAX);
  // The sum 10 + INT_MAX is limited to INT_MAX first, and the 100 for rank 0 is subtracted after
  // that, so the 10 is lost.
  EXPECT_EQ(m->dataPlayer.experience, INT_MAX - 100);
  EXPECT_EQ(m->dataPlayer.rank, 1);
  // With 4000 experience the requirement past the table is met, so this call tries to raise a rank
  // that has no room left.
  m->dataPlayer.rank = INT_MAX;
  m->dataPlayer.experience = 4000;
  m->UpdateExperience(0);
  EXPECT_EQ(m->dataPlayer.rank, INT_MAX);
  panel->AddRank();
  EXPECT_EQ(m->dataPlayer.rank, INT_MAX);
}

TEST_F(GameDataManagerTest, OnlyTheSkinAndTutorialChangesAreStoredAtOnce) {
  auto* m = SpawnManager();
  // Both helpers read the store anew on each call and return an empty optional while nothing is
  // stored under the identifier.
  auto storedPlayer = [&] { return Store().Load<DataPlayer>("brizolendat"); };
  auto storedSettings = [&] { return Store().Load<DataGame>("setdat"); };

  m->UpdateCredits(10);
  m->UpdatePremiumCredits(3);
  m->UpdateRank(2);
  m->UpdateExperience(40);
  std::string lang;
  auto sub = m->OnChangedLang.Subscribe([&](const std::string& l) { lang = l; });
  m->UpdateLang("Catalan");
  EXPECT_EQ(lang, "Catalan");
  EXPECT_EQ(m->dataGame.lang, "Catalan");
  // One call changes the language in both records, so they can't drift apart.
  EXPECT_EQ(m->dataPlayer.lang, "Catalan");
  EXPECT_FALSE(storedPlayer());
  EXPECT_FALSE(storedSettings());

  DataSkin skin;
  skin.id = "skin_ninja";
  UiPurchaseSkin widget;
  UiPurchaseSkin* announced = nullptr;
  // Starts as true, so the check below also fails if the callback is never raised.
  bool storedBeforeAnnounce = true;
  auto skinSub = m->OnSkinSelect.Subscribe([&](UiPurchaseSkin& w) {
    announced = &w;
    storedBeforeAnnounce = storedPlayer().has_value();
  });
  m->UpdateCurrentSkin(widget, skin);
  // Comparing addresses shows that the listener gets the very widget that was passed in.
  EXPECT_EQ(announced, &widget);
  EXPECT_FALSE(storedBeforeAnnounce);  // the callback comes first, then the save
  ASSERT_TRUE(storedPlayer());
  EXPECT_EQ(storedPlayer()->currentskin, "skin_ninja");
  EXPECT_EQ(storedPlayer()->credits, 10);  // the whole live record goes with it
  EXPECT_FALSE(storedSettings());

  m->UpdateTutorial(true);
  ASSERT_TRUE(storedSettings());
  EXPECT_TRUE(storedSettings()->isTutorialCompleted);
  // The language was changed only in memory before, and it reaches the store now because the whole
  // settings record is written.
  EXPECT_EQ(storedSettings()->lang, "Catalan");
}

TEST_F(GameDataManagerTest, SaveLoadDeleteAndNotificationsGoThroughTheirIdentifiers) {
  // These two fields replace the identifiers "brizolendat" and "setdat" that the other tests see.
  auto* m = SpawnManager(R"("identifier": "p1", "settingsId": "s1")");
  m->dataPlayer.credits = 20;
  m->dataGame.mute = true;
  m->Save();
  m->SaveSettings();
  m->LoadNotifications();
  ASSERT_TRUE(m->dataNotifications);
  // With nothing stored, LoadNotifications creates an empty record, which gives SaveNotifications
  // something to work on.
  EXPECT_TRUE(m->dataNotifications->pendingNotifications.empty());
  m->dataNotifications->pendingNotifications = {"gift"};
  m->SaveNotifications();
  EXPECT_EQ(Store().Identifiers(), (std::vector<std::string>{GameDataManager::kNotificationsId, "p1", "s1"}));

  // The live values are cleared first, so the loads below can only pass with what the store
  // returns.
  m->dataPlayer.credits = 0;
  m->dataGame.mute = false;
  m->dataNotifications.reset();
  m->Load();
  m->LoadSettings();
  m->LoadNotifications();
  EXPECT_EQ(m->dataPlayer.credits, 20);
  EXPECT_TRUE(m->dataGame.mute);
  EXPECT_EQ(m->dataNotifications->pendingNotifications, std::vector<std::string>{"gift"});

  m->Delete();
  // Delete removes the player and the settings together but leaves the notifications in place.
  EXPECT_EQ(Store().Identifiers(), std::vector<std::string>{GameDataManager::kNotificationsId});
  EXPECT_EQ(m->dataPlayer.credits, 20);  // the live records stay
}

TEST_F(GameDataManagerTest, SurvivesSceneChangesAndAnotherCopyStandsDown) {
  auto* m = SpawnManager();
  rt.Step();
  // These credits are never saved, so finding 33 after the scene change proves that the same
  // object lived on; a reload would give 0.
  m->dataPlayer.credits = 33;
  ASSERT_TRUE(rt.engine.LoadSceneFromDescription(
      nlohmann::json::parse(R"({"objects": [{"name": "Other", "components": [{"type": "GameDataManager"}]}]})"),
      "next"));
  rt.Step(2);
  EXPECT_EQ(GameDataManager::Instance(), m);
  EXPECT_EQ(m->dataPlayer.credits, 33);
  EXPECT_EQ(rt.engine.FindComponent<GameDataManager>(), m);
}

TEST_F(GameDataManagerTest, DebugPanelDrivesTheManagerByFixedAmounts) {
  auto* m = SpawnManager();
  auto* panel = rt.Create("Debug")->AddComponent<PanelDebug>();
  // All four callbacks write to one list, which makes the order across different events visible.
  std::vector<std::string> events;
  auto a = m->OnChangeRank.Subscribe([&](const RankInfo& r) { events.push_back("rank " + r.rankname); });
  auto b = m->OnChangeCredits.Subscribe([&](int v) { events.push_back("credits " + std::to_string(v)); });
  auto c = m->OnChangePremiumCredits.Subscribe([&](int v) { events.push_back("premium " + std::to_string(v)); });
  auto d = m->OnChangedExperience.Subscribe([&](int v) { events.push_back("experience " + std::to_string(v)); });

  panel->AddCredits();
  panel->AddCredits();
  panel->AddPC();
  panel->AddExp();
  panel->AddExp();  // 100 reaches rank 1
  panel->AddRank();
  // The second AddExp meets the 100 of rank 0 exactly, so it announces Gakkosei and then
  // experience 0. AddRank raises the rank once more and announces only the rank.
  EXPECT_EQ(events, (std::vector<std::string>{"credits 10", "credits 20", "premium 10", "experience 50",
                                              "rank Gakkosei", "experience 0", "rank Genin"}));
  EXPECT_EQ(m->dataPlayer.rank, 2);
  EXPECT_TRUE(Store().Identifiers().empty());

  events.clear();
  panel->Reset();
  EXPECT_EQ(m->dataPlayer.rank, 0);
  EXPECT_TRUE(events.empty());                 // no callback
  EXPECT_TRUE(Store().Identifiers().empty());  // and no save

  m->Save();
  // Reset touched the rank but not the balance: two additions of 10 are still there to be saved.
  EXPECT_EQ(Store().Load<DataPlayer>("brizolendat")->credits, 20);
}

TEST_F(GameDataManagerTest, WithoutAStoreTheSceneDoesNotLoad) {
  // Replaces the store provided by the fixture with none while this variable is in scope.
  ServiceScope<ISaveGameStore> none(nullptr);
  LogCapture log;
  EXPECT_FALSE(SpawnManager());
  ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u);
  EXPECT_THAT(log.Lines(LogLevel::Error)[0],
              testing::HasSubstr("object 'GameData': key 'type': GameDataManager needs the service ISaveGameStore, "
                                 "which nobody provided"));
}

}  // namespace
