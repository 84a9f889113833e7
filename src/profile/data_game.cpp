/*
 * Converts the settings record to and from a JSON object whose keys are the member names.
 */
#include "profile/data_game.h"

#include "profile/record_fields.h"

// The volumes are fractions and read apart; every other field takes its type's range.
#define QB_GAME_OTHER_FIELDS(X) X(mute) X(mutesfx) X(lang) X(vibration) X(isOlder) X(isTutorialCompleted)
// This list drives writing only. A field added here but not to the list above would be stored and
// never read back.
#define QB_GAME_FIELDS(X) X(volume) X(sfxvolume) QB_GAME_OTHER_FIELDS(X)

void to_json(nlohmann::json& j, const DataGame& record) {
  j = nlohmann::json::object();
#define QB_PUT(field) record_fields::Put(j, #field, record.field);
  QB_GAME_FIELDS(QB_PUT)
#undef QB_PUT
}

void from_json(const nlohmann::json& j, DataGame& record) {
  // Thrown before any field is taken, so the record is still untouched.
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a settings record must be an object", &j);
  record_fields::Take(j, "volume", record.volume, 0.0f, 1.0f);
  record_fields::Take(j, "sfxvolume", record.sfxvolume, 0.0f, 1.0f);
#define QB_TAKE(field) record_fields::Take(j, #field, record.field);
  QB_GAME_OTHER_FIELDS(QB_TAKE)
#undef QB_TAKE
}
