#pragma once
// The one owner of the live player, settings and notifications records for the whole run: loads
// them when created, stores them on request, and makes every profile change that is more than a
// field write, raising a callback after each. Survives scene changes. Main loop only.
// Its records are kept in the Service<ISaveGameStore> store.
#include <optional>
#include <string>

#include "engine/callback.h"
#include "engine/singleton.h"
#include "profile/data_game.h"
#include "profile/data_notifications.h"
#include "profile/data_player.h"
#include "profile/rank_info.h"

class UiPurchaseSkin;
struct DataStoreItem;
template <class T>
class TypeBuilder;

// Multicast: listeners subscribe while enabled and hold the Subscription; raised in subscribe order.
template <class T>
using DataPlayerEvent = Callback<T>;

class GameDataManager : public Singleton<GameDataManager> {
 public:
  // Not one of the player or settings identifiers, so the three records never collide.
  static constexpr const char* kNotificationsId = "notidat";

  DataPlayer defaultDataplayer;  // the first-launch player (content configuration)
  DataPlayer dataPlayer;
  DataGame dataGame;
  std::optional<DataNotifications> dataNotifications;  // absent until loaded
  bool loadOnStart = true;
  // The stored records exist but could not be read at start: the live ones are stand-ins.
  bool profileUnreadable = false;
  std::string identifier = "brizolendat";
  std::string settingsId = "setdat";

  DataPlayerEvent<const RankInfo&> OnChangeRank;
  DataPlayerEvent<int> OnChangeCredits;
  DataPlayerEvent<int> OnChangePremiumCredits;
  DataPlayerEvent<UiPurchaseSkin&> OnSkinSelect;
  DataPlayerEvent<int> OnChangedExperience;
  DataPlayerEvent<const std::string&> OnChangedLang;

  void Save();
  void Load();
  void SaveSettings();
  void LoadSettings();
  void SaveNotifications();
  void LoadNotifications();
  void Delete();

  void UpdateCredits(int creditsOp);
  void UpdatePremiumCredits(int creditsOp);
  // The skin widget passes itself and the store item it shows; stores the player record.
  void UpdateCurrentSkin(UiPurchaseSkin& skin, const DataStoreItem& item);
  void UpdateRank(int rank);
  void UpdateExperience(int experience);
  void UpdateLang(const std::string& lang);
  void UpdateTutorial(bool val);
  static RankInfo GetRankInfo(int rank);

  static void Describe(TypeBuilder<GameDataManager>& t);

 protected:
  void OnCreated() override;
  void OnFirstRun() override;
};
