#pragma once
// Save-game store in one SQLite database file: a row per identifier, WAL journal, every commit
// synced (a save that returned survives a crash or power cut; a kill mid-save leaves the previous
// version). A file that is not a usable database is renamed aside and a fresh one started, with
// whatever rows could still be read from it, so the app always runs. Not shared between threads without outside
// locking; main loop only.
// A save that cannot reach the disk (a full disk, above all) is kept in memory, read back from there,
// and stored again from Poll every few seconds until it lands; the player is told once, through
// the notice, in Spanish. A database that can be read but not shared (its index file cannot be
// made on a full disk) is opened for this process alone.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/event_sources.h"
#include "engine/translation.h"
#include "platform/savegame/save_game_store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteSaveGameStore : public ISaveGameStore, public EventSource {
 public:
  // What the player is told when saving stops working (translated where it is shown).
  static constexpr const char* kNoSpaceNotice = N_("No queda sitio: lo que hagas ahora no se guardará");
  static constexpr const char* kCannotSaveNotice = N_("No se puede guardar: lo que hagas ahora no se guardará");
  static constexpr const char* kUnreadableNotice = N_("No se puede leer tu perfil: lo que hagas ahora no se guardará");
  // Seconds between attempts to store what is kept in memory.
  static constexpr double kRetrySeconds = 5;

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
  bool WriteAll(const std::vector<Change>& changes) override;
  Health health() const override;

  // Where the player is told, once per outage; a trouble found before it is set is told when it is.
  void SetNotice(std::function<void(const std::string& text)> notice);
  // Stores what is kept in memory now; true when nothing is left over.
  bool RetryPending();
  // Retries from the main loop (Poll) every kRetrySeconds of `now` (steady seconds when not given).
  void ServeFromMainLoop(std::function<double()> now = {});
  void Poll() override;
  std::optional<double> SecondsUntilDue() const override;

 private:
  enum class OpenResult { Ok, Unusable, Failed };
  // Why what stands at the database's names may not be opened; empty when nothing stops it.
  std::string RefusedFile();
  // Alone: the database is locked for this connection, whose index lives in memory, not in a file.
  OpenResult TryOpen(std::string* error, bool alone = false);
  // Opens a database that could not be opened at first (the disk had no room to create it).
  bool OpenLater();
  bool Flush();
  bool Apply(const std::string& identifier, const std::optional<Bytes>& bytes);
  void Trouble(bool noSpace);
  void Tell(std::string text);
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

  // Not yet on disk, by identifier (nothing: a deletion); reads see these first.
  std::map<std::string, std::optional<Bytes>> pending_;
  bool unreadable_ = false;
  bool failing_ = false;
  bool told_ = false;
  std::string untold_;
  std::function<void(const std::string&)> notice_;
  // Set up by ServeFromMainLoop.
  std::function<double()> now_;
  double nextRetry_ = 0;
  // The last failure's codes, for telling a full disk from other trouble.
  int lastCode_ = 0;
  int lastErrno_ = 0;
};
