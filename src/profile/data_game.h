#pragma once
// The app settings. Stored whole under its field names; fields missing from a stored record keep
// the values of a new record.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct DataGame {
  float volume = 0.5f;     // music, 0 to 1
  float sfxvolume = 0.5f;  // effects, 0 to 1
  bool mute = false;
  bool mutesfx = false;
  std::optional<std::string> lang;  // absent until filled at start-up; present but empty stays empty
  bool vibration = false;
  bool isOlder = false;
  bool isTutorialCompleted = false;

  bool operator==(const DataGame&) const = default;
};

void to_json(nlohmann::json& j, const DataGame& record);
// Fields present in j replace those of record; absent ones are left as they are.
void from_json(const nlohmann::json& j, DataGame& record);
