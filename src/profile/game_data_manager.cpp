/*
 * Holds the live records in memory and moves them to and from the save store, each under its own
 * identifier. The start loads the player and the settings, then fills in a missing language from
 * the device. The Update methods change the live record first and then raise the matching
 * callback, so listeners find the new value in place. Most of them leave storing to the caller;
 * only the skin and tutorial changes store at once. Experience can lead on to a rank change, whose
 * limits come from the fixed table in GetRankInfo.
 */
#include "profile/game_data_manager.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "platform/device/device.h"
#include "platform/savegame/save_game_store.h"
#include "profile/data_store_item.h"
#include "profile/saturating.h"

namespace {

ISaveGameStore& Store() { return Service<ISaveGameStore>::Get(); }

std::string SystemLanguageName() { return Service<IDevice>::Get().SystemLanguage(); }

}  // namespace

// The loads come first because they replace the whole records, which would wipe out a language
// filled in earlier. With loadOnStart off, the configured records stay and only the languages are
// filled.
void GameDataManager::OnCreated() {
  if (loadOnStart) {
    Load();
    LoadSettings();
    // The player's records are there but cannot be read: this is no new player, so nothing of a
    // first start is asked again; the store tells the player and keeps them as they are.
    if (Store().health() == ISaveGameStore::Health::Unreadable) {
      profileUnreadable = true;
      // Set on the live settings only; UpdateTutorial would also write them to the store.
      dataGame.isTutorialCompleted = true;
      Log::Warning("Profile: the stored profile cannot be read; this run plays without it");
    }
  }
  if (dataPlayer.lang.empty()) dataPlayer.lang = SystemLanguageName();
  // Tests for absence, not for emptiness: a stored empty text is kept here, while the player's
  // empty lang above is replaced.
  if (!dataGame.lang) dataGame.lang = SystemLanguageName();
}

void GameDataManager::OnFirstRun() { object().KeepAcrossScenes(); }

void GameDataManager::Save() { Store().Save(identifier, dataPlayer); }

// Replaces the live player without raising any callback, so displays already showing a value are
// not told. The default player gets a fresh id on each load, and its nickname is rebuilt to match;
// both reach the live record only when nothing is stored.
void GameDataManager::Load() {
  defaultDataplayer.id = defaultDataplayer.GenerateRandomID();
  defaultDataplayer.nickname = "Guess" + defaultDataplayer.id;
  std::optional<DataPlayer> stored = Store().Load<DataPlayer>(identifier);
  dataPlayer = stored ? std::move(*stored) : defaultDataplayer;
}

void GameDataManager::SaveSettings() { Store().Save(settingsId, dataGame); }

void GameDataManager::LoadSettings() {
  std::optional<DataGame> stored = Store().Load<DataGame>(settingsId);
  dataGame = stored ? std::move(*stored) : DataGame{};
}

void GameDataManager::SaveNotifications() {
  if (!dataNotifications) return;  // nothing loaded, nothing to keep
  Store().Save(kNotificationsId, *dataNotifications);
}

// Afterwards the record is present even if nothing was stored, so SaveNotifications will then
// write, if only an empty list.
void GameDataManager::LoadNotifications() {
  std::optional<DataNotifications> stored = Store().Load<DataNotifications>(kNotificationsId);
  dataNotifications = stored ? std::move(*stored) : DataNotifications{};
}

// Removes the stored player and settings only. The live records stay as they are, so a later Save
// writes the player back, and the notifications record is not touched.
void GameDataManager::Delete() {
  Store().Delete(identifier);
  Store().Delete(settingsId);
}

// A negative amount takes credits away. The callback carries the new balance, not the change, and
// the record is not stored here.
void GameDataManager::UpdateCredits(int creditsOp) {
  dataPlayer.credits = SaturatingAdd(dataPlayer.credits, creditsOp);
  OnChangeCredits.Invoke(dataPlayer.credits);
}

void GameDataManager::UpdatePremiumCredits(int creditsOp) {
  dataPlayer.premiumcredits = SaturatingAdd(dataPlayer.premiumcredits, creditsOp);
  OnChangePremiumCredits.Invoke(dataPlayer.premiumcredits);
}

void GameDataManager::UpdateCurrentSkin(UiPurchaseSkin& skin, const DataStoreItem& item) {
  dataPlayer.currentskin = item.id;
  // Listeners run before Save, so what they change in dataPlayer is stored along with the skin.
  OnSkinSelect.Invoke(skin);
  Save();
}

void GameDataManager::UpdateRank(int rank) {
  dataPlayer.rank = rank;
  OnChangeRank.Invoke(GetRankInfo(rank));
}

// The amount is added to the experience gained within the current rank, not to a lifetime total.
// At rank 0 with 80, adding 50 gives 130; the requirement is 100, so the player moves to rank 1
// with 30. Reaching exactly 100 also ranks up, leaving 0.
void GameDataManager::UpdateExperience(int experience) {
  int requirement = GetRankInfo(dataPlayer.rank).rankExpReq;
  int sum = SaturatingAdd(dataPlayer.experience, experience);
  if (sum < requirement) {
    dataPlayer.experience = sum;
  } else {
    // One rank per call; the surplus carries into the new rank.
    dataPlayer.experience = sum - requirement;
    // The surplus is already written when this raises OnChangeRank, so those listeners see the new
    // rank and experience together. OnChangedExperience follows, by which time the requirement is
    // that of the new rank.
    UpdateRank(SaturatingAdd(dataPlayer.rank, 1));
  }
  OnChangedExperience.Invoke(dataPlayer.experience);
}

void GameDataManager::UpdateLang(const std::string& lang) {
  dataPlayer.lang = lang;
  dataGame.lang = lang;
  OnChangedLang.Invoke(lang);
}

void GameDataManager::UpdateTutorial(bool val) {
  dataGame.isTutorialCompleted = val;
  SaveSettings();
}

// The requirement is counted from zero within each rank. No row has a requirement of 0, which
// matters to callers that divide by it.
RankInfo GameDataManager::GetRankInfo(int rank) {
  switch (rank) {
    case 0:
      return {0, "rank_0", "Shoshin", 100};
    case 1:
      return {1, "rank_1", "Gakkosei", 300};
    case 2:
      return {2, "rank_2", "Genin", 500};
    case 3:
      return {3, "rank_3", "Chunin Lvl 1", 800};
    case 4:
      return {4, "rank_3", "Chunin Lvl 2", 1000};
    case 5:
      return {5, "rank_4", "Jonin Lvl 1", 1200};
    case 6:
      return {6, "rank_4", "Jonin Lvl 2", 1500};
    case 7:
      return {7, "rank_5", "Tokubetsu Jonin Lvl 1", 2000};
    case 8:
      return {8, "rank_5", "Tokubetsu Jonin Lvl 2", 2500};
    case 9:
      return {9, "rank_6", "Master Namek", 3000};
    default:
      // Taken by every rank outside 0 to 9, negative ones included. The id is then 10 whatever
      // rank was asked for, so it cannot stand in for the player's rank.
      return {10, "rank_10", "Shoshin", 4000};
  }
}

void GameDataManager::Describe(TypeBuilder<GameDataManager>& t) {
  // The two services fetched by the helpers at the top, for storing records and for the system
  // language.
  t.Needs<ISaveGameStore>();
  t.Needs<IDevice>();
  t.Field("defaultDataplayer", &GameDataManager::defaultDataplayer);
  t.Field("dataPlayer", &GameDataManager::dataPlayer);
  t.Field("dataGame", &GameDataManager::dataGame);
  // Absent until loaded: read as an empty record then, like a first load would give.
  t.Property(
      "dataNotifications", [](const GameDataManager& m) { return m.dataNotifications.value_or(DataNotifications{}); },
      [](GameDataManager& m, const DataNotifications& value) { m.dataNotifications = value; });
  t.Field("loadOnStart", &GameDataManager::loadOnStart);
  // Given a getter only, unlike dataNotifications, whose setter also makes an absent record
  // present.
  t.Property("profileUnreadable", [](const GameDataManager& m) { return m.profileUnreadable; });
  t.Field("identifier", &GameDataManager::identifier);
  t.Field("settingsId", &GameDataManager::settingsId);
  t.Op("Save", &GameDataManager::Save);
  t.Op("Load", &GameDataManager::Load);
  t.Op("SaveSettings", &GameDataManager::SaveSettings);
  t.Op("LoadSettings", &GameDataManager::LoadSettings);
  t.Op("SaveNotifications", &GameDataManager::SaveNotifications);
  t.Op("LoadNotifications", &GameDataManager::LoadNotifications);
  t.Op("Delete", &GameDataManager::Delete);
  t.Op("UpdateCredits", &GameDataManager::UpdateCredits);
  t.Op("UpdatePremiumCredits", &GameDataManager::UpdatePremiumCredits);
  t.Op("UpdateRank", &GameDataManager::UpdateRank);
  t.Op("UpdateExperience", &GameDataManager::UpdateExperience);
  t.Op("UpdateLang", &GameDataManager::UpdateLang);
  t.Op("UpdateTutorial", &GameDataManager::UpdateTutorial);
}
