#pragma once
// The player profile. Stored whole under its field names; a field missing from a stored record keeps
// the value of a new record. Changes go through GameDataManager.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct DataSkin;

struct DataPlayer {
  std::string id;
  std::string nickname;
  int credits = 0;
  int premiumcredits = 0;
  int country = 0;
  std::optional<std::string> currentskin;  // absent until a skin is chosen
  int experience = 0;
  int rank = 0;
  int kills = 0;
  int blocked = 0;
  int maxcombo = 0;
  int maxrank = 0;
  int lootsopened = 0;
  int skins = 0;
  int tournamentwins = 0;
  int tournamentplayed = 0;
  std::vector<std::string> skinsPurchased;  // in order of purchase, no duplicates
  int speedlvl = 0;
  int powerlvl = 0;
  int chargespeedlvl = 0;
  int distancelvl = 0;
  int shieldlvl = 0;
  int combolvl = 0;
  int ultrapowerlvl = 0;
  bool isadsactive = false;
  int tournamentround = 0;
  std::string lang;
  bool vibration = false;

  // A new player: a fresh random id and the nickname "Guess" followed by it.
  DataPlayer();

  // 8 characters of [A-Za-z0-9], from a generator seeded by the millisecond clock (two calls in the
  // same millisecond give the same id). Does not change the record.
  std::string GenerateRandomID() const;
  bool isSkinPurchased(const DataSkin& skin) const;

  bool operator==(const DataPlayer&) const = default;
};

void to_json(nlohmann::json& j, const DataPlayer& record);
// Fields present in j replace those of record; absent ones are left as they are.
void from_json(const nlohmann::json& j, DataPlayer& record);
