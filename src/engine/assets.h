#pragma once
// Where the packaged, read-only assets live (scenes, prefabs, sprites, sounds, videos): the one
// assets root of the app, always an absolute path.
#include <filesystem>
#include <string>

class Assets {
 public:
  static const std::filesystem::path& Root();
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path Path(const std::string& relative) { return Root() / relative; }
};
