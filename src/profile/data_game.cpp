#include "profile/data_game.h"

#include "profile/record_fields.h"

#define QB_GAME_FIELDS(X) X(volume) X(sfxvolume) X(mute) X(mutesfx) X(lang) X(vibration) X(isOlder) X(isTutorialCompleted)

void to_json(nlohmann::json& j, const DataGame& record) {
  j = nlohmann::json::object();
#define QB_PUT(field) record_fields::Put(j, #field, record.field);
  QB_GAME_FIELDS(QB_PUT)
#undef QB_PUT
}

void from_json(const nlohmann::json& j, DataGame& record) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a settings record must be an object", &j);
#define QB_TAKE(field) record_fields::Take(j, #field, record.field);
  QB_GAME_FIELDS(QB_TAKE)
#undef QB_TAKE
}
