/*
 * Turns the JSON sound map into lookup tables of file paths. Load reads the whole file and hands
 * the text to Parse, with the file's own folder as the base for relative paths. Parse fills a
 * local map and returns it only once the three sections are read, so a JSON error part way through
 * never yields a half-filled map.
 */
#include "platform/audio/mixer/audio_map.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"

namespace {
constexpr float kLongestCrossfade = 60;
}  // namespace

std::optional<AudioMap> AudioMap::Load(const std::filesystem::path& jsonFile) {
  std::ifstream in(jsonFile);
  if (!in) {
    Log::Error("Audio map not found: " + jsonFile.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), jsonFile.parent_path(), jsonFile.string());
}

std::optional<AudioMap> AudioMap::Parse(const std::string& text, const std::filesystem::path& base,
                                        const std::string& source) {
  try {
    const auto doc = nlohmann::json::parse(text);
    if (!doc.is_object()) throw nlohmann::json::type_error::create(302, "the map must be an object", &doc);
    AudioMap map;
    // Each section is optional; a name in one that is not a string (or list of strings) is malformed.
    auto section = [&](const char* key) -> const nlohmann::json& {
      // Static because a reference to it is returned and the loops below iterate over it.
      static const nlohmann::json kEmpty = nlohmann::json::object();
      auto it = doc.find(key);
      if (it == doc.end()) return kEmpty;
      if (!it->is_object())
        throw nlohmann::json::type_error::create(302, std::string(key) + " must be an object", &*it);
      return *it;
    };
    for (auto& [name, file] : section("clips").items()) map.clips[name] = base / file.get<std::string>();
    for (auto& [name, files] : section("groups").items())
      for (auto& f : files) map.groups[name].push_back(base / f.get<std::string>());
    for (auto& [name, set] : section("music").items()) {
      AudioMusicSet s;
      // `at` throws when "files" is missing, which rejects the whole map; a missing "crossfade"
      // keeps the default.
      for (auto& f : set.at("files")) s.files.push_back(base / f.get<std::string>());
      if (auto fade = set.find("crossfade"); fade != set.end()) {
        double seconds = fade->get<double>();
        // Checked as a double, before narrowing: 60.0000001 is refused here, though as a float it
        // would round to 60.
        if (!(seconds >= 0 && seconds <= kLongestCrossfade))
          throw nlohmann::json::other_error::create(501, "crossfade of " + name + " must be 0 to 60 seconds", &*fade);
        s.crossfade = static_cast<float>(seconds);
      }
      map.music[name] = std::move(s);
    }
    return map;
  } catch (const nlohmann::json::exception& e) {
    Log::Error("Audio map unreadable: " + source + ": " + Log::Escape(e.what()));
    return std::nullopt;
  }
}
