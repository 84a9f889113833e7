/*
 * Converts the notifications record to and from a JSON object holding its single list; reading
 * throws if the JSON is not an object.
 */
#include "profile/data_notifications.h"

#include "profile/record_fields.h"

void to_json(nlohmann::json& j, const DataNotifications& record) {
  j = nlohmann::json::object();
  record_fields::Put(j, "pendingNotifications", record.pendingNotifications);
}

void from_json(const nlohmann::json& j, DataNotifications& record) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a notifications record must be an object", &j);
  record_fields::Take(j, "pendingNotifications", record.pendingNotifications);
}
