#pragma once
// Save-game store in one SQLite database file: a row per identifier, WAL journal, every commit
// synced (a save that returned survives a crash or power cut; a kill mid-save leaves the previous
// version). A file that is not a usable database is renamed aside and a fresh one started, with
// whatever rows could still be read from it, so the app always runs. Not shared between threads without outside
// locking; main loop only.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/savegame/save_game_store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteSaveGameStore : public ISaveGameStore {
 public:
  // The database file the app keeps in its writable data folder.
  static std::filesystem::path FileInFolder(const std::filesystem::path& dataFolder);

  // Opens or creates the file (and its folder). Never throws; see IsOpen.
  explicit SqliteSaveGameStore(std::filesystem::path databaseFile);
  ~SqliteSaveGameStore() override;
  SqliteSaveGameStore(const SqliteSaveGameStore&) = delete;
  SqliteSaveGameStore& operator=(const SqliteSaveGameStore&) = delete;

  // False when no database could be opened at all (then reads find nothing and writes fail, logged).
  bool IsOpen() const { return db_ != nullptr; }
  const std::filesystem::path& File() const { return file_; }
  // Where an unusable database file was moved on opening; empty when none was.
  const std::filesystem::path& SetAsideFile() const { return setAsideFile_; }
  std::vector<std::string> Identifiers();

  std::optional<Bytes> Read(const std::string& identifier) override;
  bool Write(const std::string& identifier, const Bytes& bytes) override;
  bool Delete(const std::string& identifier) override;
  std::string KeepAside(const std::string& identifier) override;

 private:
  enum class OpenResult { Ok, Unusable, Failed };
  // Why what stands at the database's names may not be opened; empty when nothing stops it.
  std::string RefusedFile();
  OpenResult TryOpen(std::string* error);
  void Close();
  void MoveFileAside();
  // Copies the rows that can still be read from a set-aside file into this store; how many.
  int Salvage(const std::filesystem::path& badFile);
  bool Exists(const std::string& identifier);
  void LogFailure(const std::string& what, const std::string& identifier);

  std::filesystem::path file_;
  std::filesystem::path setAsideFile_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* rename_ = nullptr;
  sqlite3_stmt* list_ = nullptr;
  std::recursive_mutex mutex_;
};
