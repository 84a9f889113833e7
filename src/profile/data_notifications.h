#pragma once
// The ids of pending local notifications, stored and loaded on request.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct DataNotifications {
  std::vector<std::string> pendingNotifications;

  bool operator==(const DataNotifications&) const = default;
};

void to_json(nlohmann::json& j, const DataNotifications& record);
void from_json(const nlohmann::json& j, DataNotifications& record);
