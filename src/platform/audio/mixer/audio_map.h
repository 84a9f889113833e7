#pragma once
// The names the audio service knows, read from assets/audio.json: single clips, groups of clips
// played at random, and music sets ("sound connections"). Paths are resolved against the assets folder.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct AudioMusicSet {
  std::vector<std::filesystem::path> files;  // one is chosen at random each time the set starts
  float crossfade = 1.0f;                    // seconds (0 to 60) to fade from the music playing before
};

struct AudioMap {
  std::map<std::string, std::filesystem::path> clips;
  std::map<std::string, std::vector<std::filesystem::path>> groups;
  std::map<std::string, AudioMusicSet> music;

  // Reads the map; a missing or malformed file logs one error and gives nothing.
  static std::optional<AudioMap> Load(const std::filesystem::path& jsonFile);
  // The same from the file's text; paths are taken relative to base, `source` names it in the error.
  static std::optional<AudioMap> Parse(const std::string& text, const std::filesystem::path& base,
                                       const std::string& source);
};
