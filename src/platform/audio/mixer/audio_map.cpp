#include "platform/audio/mixer/audio_map.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"

std::optional<AudioMap> AudioMap::Load(const std::filesystem::path& jsonFile) {
  std::ifstream in(jsonFile);
  if (!in) {
    Log::Error("Audio map not found: " + jsonFile.string());
    return std::nullopt;
  }
  const auto base = jsonFile.parent_path();
  try {
    const auto doc = nlohmann::json::parse(in);
    AudioMap map;
    // Each section is optional; a name in one that is not a string (or list of strings) is malformed.
    auto section = [&](const char* key) -> const nlohmann::json& {
      static const nlohmann::json kEmpty = nlohmann::json::object();
      auto it = doc.find(key);
      return it == doc.end() ? kEmpty : *it;
    };
    for (auto& [name, file] : section("clips").items()) map.clips[name] = base / file.get<std::string>();
    for (auto& [name, files] : section("groups").items())
      for (auto& f : files) map.groups[name].push_back(base / f.get<std::string>());
    for (auto& [name, set] : section("music").items()) {
      AudioMusicSet s;
      for (auto& f : set.at("files")) s.files.push_back(base / f.get<std::string>());
      if (auto fade = set.find("crossfade"); fade != set.end()) s.crossfade = fade->get<float>();
      map.music[name] = std::move(s);
    }
    return map;
  } catch (const nlohmann::json::exception& e) {
    Log::Error("Audio map unreadable: " + jsonFile.string() + ": " + e.what());
    return std::nullopt;
  }
}
