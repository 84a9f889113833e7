#pragma once
// Test helpers: a temporary folder removed at the end, and a real save-game store in one,
// provided as the ISaveGameStore service for as long as it lives.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/service.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quimbaro-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TempSaveGame {
 public:
  TempSaveGame() : store_(SqliteSaveGameStore::FileInFolder(folder_.Path())), scope_(&store_) {}
  SqliteSaveGameStore& Store() { return store_; }
  const std::filesystem::path& Folder() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  SqliteSaveGameStore store_;
  ServiceScope<ISaveGameStore> scope_;
};
