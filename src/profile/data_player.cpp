/*
 * Builds new player records and converts them to and from JSON. One field list, QB_PLAYER_FIELDS,
 * drives both directions, so a field added there is written and read under its own name, while one
 * left out is silently not stored. Reading goes through record_fields, which keeps the record's
 * value for a missing key and clamps numbers that do not fit.
 */
#include "profile/data_player.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>

#include "profile/data_skin.h"
#include "profile/record_fields.h"

// The nickname is built from id, which works because id is declared before nickname and so is
// initialised first.
DataPlayer::DataPlayer() : id(GenerateRandomID()), nickname("Guess" + id) {}

std::string DataPlayer::GenerateRandomID() const {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  auto ticks =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::mt19937 generator(static_cast<std::mt19937::result_type>(ticks));
  // Both bounds are included: 0 to 61 covers the 62 characters and leaves out the terminating zero
  // of the array.
  std::uniform_int_distribution<int> pick(0, 61);
  std::string result;
  for (int i = 0; i < 8; ++i) result += kAlphabet[pick(generator)];
  return result;
}

bool DataPlayer::isSkinPurchased(const DataSkin& skin) const {
  return std::find(skinsPurchased.begin(), skinsPurchased.end(), skin.id) != skinsPurchased.end();
}

// clang-format off
#define QB_PLAYER_FIELDS(X)                                                                                      \
  X(id) X(nickname) X(credits) X(premiumcredits) X(country) X(currentskin) X(experience) X(rank) X(kills)       \
  X(blocked) X(maxcombo) X(maxrank) X(lootsopened) X(skins) X(tournamentwins) X(tournamentplayed)               \
  X(skinsPurchased) X(speedlvl) X(powerlvl) X(chargespeedlvl) X(distancelvl) X(shieldlvl) X(combolvl)           \
  X(ultrapowerlvl) X(isadsactive) X(tournamentround) X(lang) X(vibration)
// clang-format on

void to_json(nlohmann::json& j, const DataPlayer& record) {
  j = nlohmann::json::object();
#define QB_PUT(field) record_fields::Put(j, #field, record.field);
  QB_PLAYER_FIELDS(QB_PUT)
#undef QB_PUT
}

void from_json(const nlohmann::json& j, DataPlayer& record) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a player record must be an object", &j);
#define QB_TAKE(field) record_fields::Take(j, #field, record.field);
  QB_PLAYER_FIELDS(QB_TAKE)
#undef QB_TAKE
  // No purchase leaves a balance below zero: a stored one is out of range like any other.
  record_fields::Take(j, "credits", record.credits, 0, std::numeric_limits<int>::max());
  // This second read narrows the range: a stored -50 comes through the field list as -50 and
  // becomes 0 here, so it must stay after the list.
  record_fields::Take(j, "premiumcredits", record.premiumcredits, 0, std::numeric_limits<int>::max());
}
