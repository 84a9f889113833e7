#include "platform/savegame/save_game_store.h"

#include "engine/log.h"

std::optional<nlohmann::json> ISaveGameStore::Decode(const Bytes& bytes, std::string* why) {
  try {
    auto value = nlohmann::json::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      *why = "not valid CBOR";
      return std::nullopt;
    }
    if (!value.is_object()) {
      *why = "not a record";
      return std::nullopt;
    }
    // Texts must be UTF-8: a record that cannot be printed would fail later, far from here.
    (void)value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    return value;
  } catch (const nlohmann::json::exception& e) {
    *why = e.what();
    return std::nullopt;
  }
}

void ISaveGameStore::SetAsideUnreadable(const std::string& identifier, const std::string& why) {
  std::string backup = KeepAside(identifier);
  if (backup.empty()) {
    Log::Error("Save-game record '" + identifier + "' cannot be read (" + why +
               ") and could not be kept aside; using defaults");
    return;
  }
  Log::Error("Save-game record '" + identifier + "' cannot be read (" + why + "); kept aside as '" +
             backup + "', using defaults");
}
