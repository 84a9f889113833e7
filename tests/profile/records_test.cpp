/*
 * Checks the stored profile records at two levels: the plain structs with their defaults, id
 * generation and skin ownership, and their way through JSON and the save-game store. The store
 * tests save or write a record under its key, load it as its type, and compare. Typed saves cover
 * the ordinary round trip, while raw CBOR or loose JSON puts values in the store that the typed
 * fields could not hold. Each store test has its own temporary store, and a log capture is started
 * after the writes so that it hears only what loading reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <set>

#include "engine/log.h"
#include "platform/savegame/temp_save_game.h"
#include "profile/data_game.h"
#include "profile/data_notifications.h"
#include "profile/data_player.h"
#include "profile/data_skin.h"
#include "profile/rank_info.h"

namespace {

// An empty id passes as well, so the callers' size checks are needed beside this one.
bool OnlyAlphabet(const std::string& id) {
  return id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
}

// The nickname is "Guess" plus the id, so 5 + 8 = 13 characters. Both must come from the same
// draw; a second draw for the nickname would break the equality.
TEST(DataPlayer, ANewPlayerHasARandomIdItsNicknameAndZeroes) {
  DataPlayer p;
  EXPECT_EQ(p.id.size(), 8u);
  EXPECT_TRUE(OnlyAlphabet(p.id)) << p.id;
  EXPECT_EQ(p.nickname, "Guess" + p.id);
  EXPECT_EQ(p.nickname.size(), 13u);
  EXPECT_EQ(p.credits, 0);
  EXPECT_EQ(p.premiumcredits, 0);
  EXPECT_EQ(p.experience, 0);
  EXPECT_EQ(p.rank, 0);
  EXPECT_FALSE(p.currentskin.has_value());
  EXPECT_TRUE(p.skinsPurchased.empty());
  EXPECT_TRUE(p.lang.empty());
  EXPECT_FALSE(p.vibration);
  EXPECT_FALSE(p.isadsactive);

  DataPlayer before = p;
  std::string fresh = p.GenerateRandomID();
  EXPECT_EQ(fresh.size(), 8u);
  EXPECT_TRUE(OnlyAlphabet(fresh));
  EXPECT_EQ(p, before);  // making an id changes nothing
}

// The ids are only required to differ across milliseconds, so the test waits for the clock to move
// before each draw.
TEST(DataPlayer, IdsDrawnInDifferentMillisecondsDifferAndUseTheWholeAlphabet) {
  DataPlayer p;
  std::set<std::string> ids;
  std::set<char> seen;
  auto tick = [] { return std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds(1); };
  for (int i = 0; i < 40; ++i) {
    auto start = tick();
    // Spins until the millisecond count changes, which keeps each wait to about a millisecond; a
    // sleep could take much longer.
    while (tick() == start) {
    }
    std::string id = p.GenerateRandomID();
    ids.insert(id);
    seen.insert(id.begin(), id.end());
  }
  EXPECT_EQ(ids.size(), 40u);
  // 320 draws from 62 letters: lower case, upper case and digits all show up.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](char c) { return std::isupper(c); }));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](char c) { return std::islower(c); }));
  // Digits are the rarest group, 10 of 62. If draws are even, the chance that 320 of them contain
  // none is (52/62)^320, below one in 10^24, so randomness does not make this check flaky.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](char c) { return std::isdigit(c); }));
}

TEST(DataPlayer, SkinOwnershipIsAnExactCaseSensitiveMatch) {
  DataPlayer p;
  DataSkin ninja;
  ninja.id = "skin_ninja";
  DataSkin shouting;
  shouting.id = "SKIN_NINJA";
  // Shorter than the owned id but contained in it, so a substring or prefix comparison would be
  // caught.
  DataSkin prefix;
  prefix.id = "skin_nin";
  EXPECT_FALSE(p.isSkinPurchased(ninja));
  p.skinsPurchased.push_back("skin_ninja");
  EXPECT_TRUE(p.isSkinPurchased(ninja));
  EXPECT_FALSE(p.isSkinPurchased(shouting));
  EXPECT_FALSE(p.isSkinPurchased(prefix));
}

TEST(DataGame, ANewSettingsRecordHasItsDefaults) {
  DataGame g;
  EXPECT_FLOAT_EQ(g.volume, 0.5f);
  EXPECT_FLOAT_EQ(g.sfxvolume, 0.5f);
  EXPECT_FALSE(g.mute);
  EXPECT_FALSE(g.mutesfx);
  EXPECT_FALSE(g.vibration);
  EXPECT_FALSE(g.isOlder);
  EXPECT_FALSE(g.isTutorialCompleted);
  // The settings' language is optional and starts absent, whereas the player's is a plain string
  // that starts empty.
  EXPECT_FALSE(g.lang.has_value());
  EXPECT_TRUE(DataNotifications{}.pendingNotifications.empty());
}

// The stored field names are what old and new versions of the app share.
TEST(Records, AreStoredUnderTheirFieldNames) {
  // Collects the top-level names into a set, so order does not matter, but a field added, dropped
  // or renamed fails the comparison. A new record also writes its unset optional fields, which is
  // why currentskin and lang are expected here.
  auto keys = [](const nlohmann::json& j) {
    std::set<std::string> k;
    for (auto& [key, value] : j.items()) k.insert(key);
    return k;
  };
  EXPECT_EQ(keys(nlohmann::json(DataPlayer{})), (std::set<std::string>{"id",
                                                                       "nickname",
                                                                       "credits",
                                                                       "premiumcredits",
                                                                       "country",
                                                                       "currentskin",
                                                                       "experience",
                                                                       "rank",
                                                                       "kills",
                                                                       "blocked",
                                                                       "maxcombo",
                                                                       "maxrank",
                                                                       "lootsopened",
                                                                       "skins",
                                                                       "tournamentwins",
                                                                       "tournamentplayed",
                                                                       "skinsPurchased",
                                                                       "speedlvl",
                                                                       "powerlvl",
                                                                       "chargespeedlvl",
                                                                       "distancelvl",
                                                                       "shieldlvl",
                                                                       "combolvl",
                                                                       "ultrapowerlvl",
                                                                       "isadsactive",
                                                                       "tournamentround",
                                                                       "lang",
                                                                       "vibration"}));
  EXPECT_EQ(keys(nlohmann::json(DataGame{})), (std::set<std::string>{"volume", "sfxvolume", "mute", "mutesfx", "lang",
                                                                     "vibration", "isOlder", "isTutorialCompleted"}));
  EXPECT_EQ(keys(nlohmann::json(DataNotifications{})), std::set<std::string>{"pendingNotifications"});
  EXPECT_EQ(nlohmann::json(RankInfo(1, "rank_1", "Gakkosei", 300)).get<RankInfo>(),
            RankInfo(1, "rank_1", "Gakkosei", 300));
}

// A player in which each stored field is given a value, so that one left out of saving or loading
// shows up in the comparison. The skin list is deliberately unsorted, the nickname is not plain
// ASCII, and currentskin is present but empty, which must not come back as absent.
DataPlayer EveryFieldSet() {
  DataPlayer p;
  p.id = "AbCd0123";
  p.nickname = "Ñandú";
  p.credits = 20;
  p.premiumcredits = 7;
  p.country = 34;
  p.currentskin = "";
  // Hands out 2 for experience up to 19 for tournamentround. The values differ from each other, so
  // two of these fields swapped in storage would be noticed, and none is the default 0. A new
  // integer field of the record belongs in this list.
  int n = 1;
  for (int* f : {&p.experience, &p.rank, &p.kills, &p.blocked, &p.maxcombo, &p.maxrank, &p.lootsopened, &p.skins,
                 &p.tournamentwins, &p.tournamentplayed, &p.speedlvl, &p.powerlvl, &p.chargespeedlvl, &p.distancelvl,
                 &p.shieldlvl, &p.combolvl, &p.ultrapowerlvl, &p.tournamentround})
    *f = ++n;
  p.skinsPurchased = {"skin_b", "skin_a"};
  p.isadsactive = true;
  p.lang = "Spanish";
  p.vibration = true;
  return p;
}

TEST(Records, ComeBackFromTheStoreFieldForField) {
  TempSaveGame temp;
  auto& store = temp.Store();
  DataPlayer player = EveryFieldSet();
  // Filled by position, so the order of the members in DataGame matters. 0.25 and 1.0 are exact as
  // floats and lie within the allowed range, so no rounding or clamping interferes with the
  // comparison.
  DataGame settings{0.25f, 1.0f, true, true, std::string(), true, true, true};
  DataNotifications pending{{"gift", "tournament"}};
  ASSERT_TRUE(store.Save("brizolendat", player));
  ASSERT_TRUE(store.Save("setdat", settings));
  ASSERT_TRUE(store.Save("notidat", pending));

  // A second store on the same file, so the records must come from the file and not from anything
  // the first store object holds.
  SqliteSaveGameStore reopened(temp.Store().File());
  EXPECT_EQ(reopened.Load<DataPlayer>("brizolendat"), player);
  auto loadedSettings = reopened.Load<DataGame>("setdat");
  EXPECT_EQ(loadedSettings, settings);
  ASSERT_TRUE(loadedSettings && loadedSettings->lang);  // present but empty is not absent
  EXPECT_EQ(reopened.Load<DataNotifications>("notidat"), pending);

  // Saved over the record that had a language: the earlier value must not linger.
  DataGame noLang;
  ASSERT_TRUE(store.Save("setdat", noLang));
  EXPECT_FALSE(store.Load<DataGame>("setdat")->lang.has_value());
}

TEST(Records, MissingFieldsKeepNewRecordValuesAndWrongTypesAreRefused) {
  auto settings = nlohmann::json{{"mute", true}}.get<DataGame>();
  EXPECT_TRUE(settings.mute);
  EXPECT_FLOAT_EQ(settings.volume, 0.5f);
  EXPECT_FALSE(settings.lang.has_value());

  // The unknown field is ignored, which lets a record with extra fields still load. The id is
  // missing, so the player keeps the random one it was constructed with.
  auto player = nlohmann::json{{"credits", 20}, {"nickname", "Ana"}, {"futureField", 1}}.get<DataPlayer>();
  EXPECT_EQ(player.credits, 20);
  EXPECT_EQ(player.nickname, "Ana");
  EXPECT_EQ(player.id.size(), 8u);
  EXPECT_FALSE(player.currentskin.has_value());

  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_THROW((nlohmann::json{{"credits", "twenty"}}.get<DataPlayer>()), nlohmann::json::exception);
  EXPECT_THROW((nlohmann::json{{"lang", 5}}.get<DataGame>()), nlohmann::json::exception);
  EXPECT_THROW(nlohmann::json(3).get<DataPlayer>(), nlohmann::json::exception);
}

TEST(Records, StoredNumbersOutOfRangeAreClampedLoggedStoredAndTheOriginalKeptAside) {
  TempSaveGame temp;
  auto& store = temp.Store();
  const double nan = std::nan("");
  // Encoded by hand because the integer fields of a DataPlayer cannot hold these values. CBOR also
  // carries NaN, which JSON text has no number for. The nickname and country are valid and must
  // survive the repair of their neighbours.
  const auto player = nlohmann::json::to_cbor(nlohmann::json{{"nickname", "Ana"},
                                                             {"credits", 1LL << 40},
                                                             {"premiumcredits", -(1LL << 40)},
                                                             {"experience", 1e300},
                                                             {"rank", nan},
                                                             {"kills", UINT64_MAX},
                                                             {"country", 7}});
  const auto settings = nlohmann::json::to_cbor(nlohmann::json{{"volume", nan}, {"sfxvolume", 7.5}, {"mute", true}});
  ASSERT_TRUE(store.Write("brizolendat", player));
  ASSERT_TRUE(store.Write("setdat", settings));

  LogCapture log;
  auto p = store.Load<DataPlayer>("brizolendat");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->nickname, "Ana");
  EXPECT_EQ(p->credits, INT_MAX);
  EXPECT_EQ(p->premiumcredits, 0) << "a balance is never below zero";
  EXPECT_EQ(p->experience, INT_MAX);
  EXPECT_EQ(p->rank, 0);  // NaN has no nearest value: a new record's
  EXPECT_EQ(p->kills, INT_MAX);
  EXPECT_EQ(p->country, 7);
  auto g = store.Load<DataGame>("setdat");
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->volume, 0.5f);
  EXPECT_FLOAT_EQ(g->sfxvolume, 1.0f);
  EXPECT_TRUE(g->mute);

  auto errors = log.Lines(LogLevel::Error);
  // One line for each repaired record, however many of its fields were clamped.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("'credits' (1099511627776 -> 2147483647)"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("'rank' (NaN -> 0)"), std::string::npos) << errors[0];
  // Only the repaired fields are named; country was in range.
  EXPECT_EQ(errors[0].find("'country'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("kept aside as 'brizolendat.corrupt'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("'sfxvolume' (7.5 -> 1.0)"), std::string::npos) << errors[1];
  // The copy set aside holds the original bytes, not the repaired values.
  EXPECT_EQ(store.Read("brizolendat.corrupt"), player);
  EXPECT_EQ(store.Read("setdat.corrupt"), settings);

  // What is stored now is the record in use, so the next launch reads it without a word.
  log.Clear();
  EXPECT_EQ(store.Load<DataPlayer>("brizolendat"), p);
  EXPECT_EQ(store.Load<DataGame>("setdat"), g);
  EXPECT_TRUE(log.Lines().empty());
}

// Both balances take the same stored value, so each case checks that they share one range: 0 to
// INT_MAX.
TEST(Records, StoredBalancesBelowZeroReadAsZero) {
  struct Case {
    nlohmann::json stored;
    int credits;
  };
  for (const Case& c : {Case{INT_MIN, 0}, Case{-1, 0}, Case{-1e300, 0}, Case{-(1LL << 40), 0}, Case{0, 0}, Case{7, 7},
                        Case{INT_MAX, INT_MAX}, Case{1e300, INT_MAX}}) {
    SCOPED_TRACE(c.stored.dump());
    TempSaveGame temp;
    // Saved as loose JSON, so the value reaches the store without first becoming an int.
    ASSERT_TRUE(temp.Store().Save("brizolendat", nlohmann::json{{"credits", c.stored}, {"premiumcredits", c.stored}}));
    LogCapture log;
    auto p = temp.Store().Load<DataPlayer>("brizolendat");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->credits, c.credits);
    EXPECT_EQ(p->premiumcredits, c.credits);
    // JSON numbers compare by value across integer and floating types: 7 against 7 needs no
    // repair, -1 against 0 does. The two balances are in one record, so a repair still gives one
    // message, not two.
    const bool clamped = c.stored != nlohmann::json(c.credits);
    EXPECT_EQ(log.Count("had values out of range, clamped"), clamped ? 1 : 0);
  }
}

TEST(Records, InRangeNumbersOfAnyEncodingLoadWithoutARepair) {
  TempSaveGame temp;
  auto& store = temp.Store();
  // 0.3 as a double is not the float 0.3f widened; 12.0 is a whole number in a float's encoding.
  ASSERT_TRUE(store.Write("setdat", nlohmann::json::to_cbor(nlohmann::json{{"volume", 0.3}, {"sfxvolume", -0.0}})));
  // A negative rank loads unchanged: the floor at zero that the balances have does not apply to
  // it.
  ASSERT_TRUE(store.Write("brizolendat", nlohmann::json::to_cbor(nlohmann::json{{"credits", 12.0}, {"rank", -3}})));
  LogCapture log;
  EXPECT_FLOAT_EQ(store.Load<DataGame>("setdat")->volume, 0.3f);
  EXPECT_EQ(store.Load<DataPlayer>("brizolendat")->credits, 12);
  EXPECT_TRUE(log.Lines().empty());
  // A copy set aside would mean that the record had been repaired.
  EXPECT_FALSE(store.Read("setdat.corrupt"));
}

}  // namespace
