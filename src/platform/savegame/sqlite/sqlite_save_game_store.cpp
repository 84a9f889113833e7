#include "platform/savegame/sqlite/sqlite_save_game_store.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "engine/log.h"
#include "platform/files/files.h"

namespace {

// Resets a statement and drops its bindings when a call is done with it, on every path.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  // Callers declare this after their lock guard, so the reset runs while the mutex is still held.
  // A SELECT left standing on a row would keep its read transaction open.
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

bool BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the binding.
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Errors that say the file holds something other than a healthy database of ours.
bool MeansUnusable(int code) {
  // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is 11,
  // SQLITE_CORRUPT.
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
  // Appends to the full name instead of replacing the extension, because SQLite names its side
  // files that way: "savegame.sqlite-wal".
  return std::filesystem::path(file.string() + suffix);
}

bool MeansNoSpace(int code, int systemErrno) {
  return (code & 0xff) == SQLITE_FULL || systemErrno == ENOSPC || systemErrno == EDQUOT;
}

// Whether a database file with something in it is there; a place we cannot look into counts as one.
bool HoldsSomething(const std::filesystem::path& file) {
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (ec) return ec != std::errc::no_such_file_or_directory;
  if (!std::filesystem::is_regular_file(status)) return true;
  return std::filesystem::file_size(file, ec) != 0 || ec;
}

// Less room than a few saves take: what the player does next will not be stored.
bool NearlyFull(const std::filesystem::path& folder) {
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) != 0) return false;
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 64 * 1024;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::filesystem::path SqliteSaveGameStore::FileInFolder(const std::filesystem::path& dataFolder) {
  return dataFolder / "savegame.sqlite";
}

SqliteSaveGameStore::SqliteSaveGameStore(std::filesystem::path databaseFile) : file_(std::move(databaseFile)) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);

  bool heldSomething = HoldsSomething(file_);
  std::string error = RefusedFile();
  OpenResult result = error.empty() ? TryOpen(&error) : OpenResult::Unusable;
  if (result == OpenResult::Unusable) {
    Close();
    MoveFileAside();
    if (setAsideFile_.empty()) {
      // Starting over in place would destroy what may still be recovered by hand.
      Log::Error("Save-game database '" + file_.string() + "' is not usable (" + error +
                 ") and could not be moved aside; nothing will be stored");
      unreadable_ = true;
      Trouble(false);
      return;
    }
    heldSomething = false;
    std::string openError;
    result = TryOpen(&openError);
    int recovered = result == OpenResult::Ok ? Salvage(setAsideFile_) : 0;
    Log::Error("Save-game database '" + file_.string() + "' is not usable (" + error + "); kept aside as '" +
               setAsideFile_.string() + "', " +
               (recovered ? "recovered " + std::to_string(recovered) + " record(s) from it"
                          : std::string("starting with an empty store")));
    error = openError;
  }
  if (result == OpenResult::Failed) {
    // Typically a full disk, where the shared index file cannot be made: the records can still be
    // read with the index in memory.
    const bool noSpace = MeansNoSpace(lastCode_, lastErrno_);
    Close();
    std::string aloneError;
    if (TryOpen(&aloneError, /*alone=*/true) == OpenResult::Ok) {
      Log::Warning("Save-game database '" + file_.string() + "' is open for this run alone (" + error + ")");
      if (noSpace) Trouble(true);
      return;
    }
    Close();
    // Nothing there yet: a new player, stored once the disk allows. Something there that cannot be
    // read: not this player's records, so nothing is stored over them in this run.
    unreadable_ = heldSomething;
    Log::Error("Save-game database '" + file_.string() + "' cannot be opened (" + error + "); " +
               (unreadable_ ? "nothing will be stored" : "what is saved is kept in memory until it can be stored"));
    Trouble(noSpace);
    return;
  }
  if (result != OpenResult::Ok) {
    Close();
    Log::Error("Save-game database '" + file_.string() + "' cannot be opened (" + error + "); nothing will be stored");
    return;
  }
  if (NearlyFull(file_.parent_path())) {
    Log::Warning("Save-game database '" + file_.string() + "': the disk is full");
    Trouble(true);
  }
}

SqliteSaveGameStore::~SqliteSaveGameStore() {
  if (now_) EventSources::Remove(this);
  Close();
}

std::string SqliteSaveGameStore::RefusedFile() {
  // SQLite opens its files as they are: a FIFO would hang the start, a hard link would carry every
  // save into a file elsewhere. The index is rebuilt from nothing, and a journal that is no file
  // (or has no database) holds nothing; a linked database or journal is kept aside like a damaged one.
  std::string shm = WithSuffix(file_, "-shm").string(), wal = WithSuffix(file_, "-wal").string();
  if (std::string why = Files::Refusal(shm, FileUse::Write); !why.empty()) Files::Discard(shm, why);
  std::error_code ec;
  if (std::string why = Files::Refusal(wal, FileUse::Write);
      !why.empty() && (!Files::Refusal(wal, FileUse::Read).empty() || !std::filesystem::exists(file_, ec)))
    Files::Discard(wal, why);
  for (const char* suffix : {"", "-wal"}) {
    if (std::string why = Files::Refusal(WithSuffix(file_, suffix).string(), FileUse::Write); !why.empty())
      return "savegame.sqlite" + std::string(suffix) + " is " + why;
  }
  return {};
}

SqliteSaveGameStore::OpenResult SqliteSaveGameStore::TryOpen(std::string* error, bool alone) {
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](int code) {
    *error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    lastCode_ = db_ ? sqlite3_extended_errcode(db_) : code;
    lastErrno_ = db_ ? sqlite3_system_errno(db_) : 0;
    return MeansUnusable(code) ? OpenResult::Unusable : OpenResult::Failed;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 5000);

  // WAL: a commit is one append, and a torn append is ignored on the next open.
  // synchronous=FULL: the WAL is synced on every commit, so a returned save survives a power cut too.
  // Alone, the lock is taken before the journal is touched, so no shared index file is needed.
  std::vector<const char*> pragmas = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA quick_check"};
  if (alone) pragmas.insert(pragmas.begin(), "PRAGMA locking_mode=EXCLUSIVE");
  for (const char* pragma : pragmas) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db_, pragma, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(statement);
    std::string answer;
    if (rc == SQLITE_ROW && sqlite3_column_text(statement, 0))
      answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
    if (std::string_view(pragma) == "PRAGMA quick_check" && answer != "ok") {
      *error = "integrity check: " + answer;
      return OpenResult::Unusable;
    }
    if (std::string_view(pragma) == "PRAGMA journal_mode=WAL" && answer != "wal")
      Log::Warning("Save-game database journal mode: " + answer);
  }

  rc = sqlite3_exec(db_,
                    "CREATE TABLE IF NOT EXISTS savegame (id TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL) "
                    "WITHOUT ROWID",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  struct Wanted {
    sqlite3_stmt** slot;
    const char* sql;
  };
  for (auto [slot, sql] : {
           Wanted{&select_, "SELECT data FROM savegame WHERE id = ?1"},
           Wanted{
               &upsert_,
               "INSERT INTO savegame (id, data) VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE SET data = excluded.data"},
           Wanted{&delete_, "DELETE FROM savegame WHERE id = ?1"},
           Wanted{&rename_, "UPDATE savegame SET id = ?2 WHERE id = ?1"},
           Wanted{&list_, "SELECT id FROM savegame ORDER BY id"},
       }) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
    if (rc != SQLITE_OK) {
      // A table of the same name but another shape: someone else's database, not ours to change.
      if ((rc & 0xff) == SQLITE_ERROR) {
        *error = sqlite3_errmsg(db_);
        return OpenResult::Unusable;
      }
      return fail(rc);
    }
  }
  return OpenResult::Ok;
}

void SqliteSaveGameStore::Close() {
  // Statements go first, since sqlite3_close refuses to close a connection that still has one.
  // Finalizing null does nothing, so this also works after a partial TryOpen or a second call.
  for (sqlite3_stmt** slot : {&select_, &upsert_, &delete_, &rename_, &list_}) {
    sqlite3_finalize(*slot);
    *slot = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteSaveGameStore::MoveFileAside() {
  std::error_code ec;
  std::filesystem::path backup = WithSuffix(file_, ".corrupt");
  // Takes the first free name so that earlier backups survive: ".corrupt", then ".corrupt.2", then
  // ".corrupt.3".
  for (int n = 2; std::filesystem::exists(backup, ec); ++n) backup = WithSuffix(file_, ".corrupt." + std::to_string(n));
  std::filesystem::rename(file_, backup, ec);
  // setAsideFile_ stays empty on failure, which tells the constructor not to start over in place.
  if (ec) return;
  setAsideFile_ = backup;
  // The journal belongs to the bad file; the shared-memory index is rebuilt from nothing.
  if (std::filesystem::exists(WithSuffix(file_, "-wal"), ec))
    std::filesystem::rename(WithSuffix(file_, "-wal"), WithSuffix(backup, "-wal"), ec);
  std::filesystem::remove(WithSuffix(file_, "-shm"), ec);
}

int SqliteSaveGameStore::Salvage(const std::filesystem::path& badFile) {
  // Work on a copy, so the file kept aside stays exactly as it was found.
  std::error_code ec;
  std::filesystem::path scratch = WithSuffix(file_, ".salvage");
  auto removeScratch = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(WithSuffix(scratch, suffix), ec);
  };
  // Leftovers of an interrupted run must go first: copy_file fails on an existing target, and an
  // old "-wal" would be paired with the new copy.
  removeScratch();
  std::filesystem::copy_file(badFile, scratch, ec);
  if (ec) return 0;
  // Commits not yet checkpointed exist only in the "-wal" file, so it is copied under the name
  // SQLite will look for.
  if (std::filesystem::exists(WithSuffix(badFile, "-wal"), ec))
    std::filesystem::copy_file(WithSuffix(badFile, "-wal"), WithSuffix(scratch, "-wal"), ec);

  int recovered = 0;
  sqlite3* old = nullptr;
  sqlite3_stmt* rows = nullptr;
  if (sqlite3_open_v2(scratch.c_str(), &old, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(old, "SELECT id, data FROM savegame", -1, &rows, nullptr) == SQLITE_OK) {
    // Rows are taken as they come; a damaged page ends the walk and what was read is kept.
    while (sqlite3_step(rows) == SQLITE_ROW) {
      // A damaged or foreign table may hold ids of other types; only text ones are taken over.
      if (sqlite3_column_type(rows, 0) != SQLITE_TEXT) continue;
      std::string id(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)), sqlite3_column_bytes(rows, 0));
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows, 1));
      Bytes bytes = data ? Bytes(data, data + sqlite3_column_bytes(rows, 1)) : Bytes{};
      // Each Write commits on its own, so rows already copied survive if a later one fails. Only
      // rows that were stored are counted.
      if (Write(id, bytes)) ++recovered;
    }
  }
  // Both calls accept null, so this also cleans up after a failed open or prepare.
  sqlite3_finalize(rows);
  sqlite3_close(old);
  removeScratch();
  return recovered;
}

void SqliteSaveGameStore::LogFailure(const std::string& what, const std::string& identifier) {
  // The message belongs to the latest SQLite call on db_, so log before making another one and
  // while mutex_ is held.
  Log::Error("Save-game store could not " + what + " '" + identifier + "': " + sqlite3_errmsg(db_));
}

std::optional<ISaveGameStore::Bytes> SqliteSaveGameStore::Read(const std::string& identifier) {
  std::lock_guard lock(mutex_);
  if (auto it = pending_.find(identifier); it != pending_.end()) return it->second;
  if (!db_) return std::nullopt;
  StatementUse use(select_);
  if (!BindText(select_, 1, identifier)) {
    LogFailure("read", identifier);
    return std::nullopt;
  }
  int rc = sqlite3_step(select_);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) {
    LogFailure("read", identifier);
    return std::nullopt;
  }
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(select_, 0));
  int size = sqlite3_column_bytes(select_, 0);
  return data ? Bytes(data, data + size) : Bytes{};
}

bool SqliteSaveGameStore::Write(const std::string& identifier, const Bytes& bytes) {
  return WriteAll({{identifier, bytes}});
}

bool SqliteSaveGameStore::Delete(const std::string& identifier) { return WriteAll({{identifier, std::nullopt}}); }

bool SqliteSaveGameStore::WriteAll(const std::vector<Change>& changes) {
  std::lock_guard lock(mutex_);
  if (unreadable_) {
    for (const auto& change : changes)
      Log::Error("Save-game store holds records it cannot read; '" + change.first + "' was not saved over them");
    return false;
  }
  for (const auto& [identifier, bytes] : changes) pending_[identifier] = bytes;
  return Flush();
}

bool SqliteSaveGameStore::Apply(const std::string& identifier, const std::optional<Bytes>& bytes) {
  if (!bytes) {
    StatementUse use(delete_);
    return BindText(delete_, 1, identifier) && sqlite3_step(delete_) == SQLITE_DONE;
  }
  StatementUse use(upsert_);
  // A null pointer would bind SQL NULL; an empty record is still a record.
  static const std::uint8_t kNothing = 0;
  const void* data = bytes->empty() ? &kNothing : bytes->data();
  return BindText(upsert_, 1, identifier) &&
         sqlite3_bind_blob(upsert_, 2, data, static_cast<int>(bytes->size()), SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(upsert_) == SQLITE_DONE;
}

bool SqliteSaveGameStore::Flush() {
  if (pending_.empty()) return true;
  if (!db_ && !OpenLater()) {
    if (!failing_)
      Log::Error("Save-game store is not open; '" + pending_.begin()->first + "' is kept in memory, tried again later");
    Trouble(MeansNoSpace(lastCode_, lastErrno_));
    nextRetry_ = (now_ ? now_() : 0) + kRetrySeconds;
    return false;
  }
  // One transaction: all that is kept lands together, or none of it.
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = Apply(it->first, it->second);
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    lastCode_ = sqlite3_extended_errcode(db_);
    lastErrno_ = sqlite3_system_errno(db_);
    std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!failing_) {
      std::string names;
      for (const auto& [identifier, bytes] : pending_) names += (names.empty() ? "'" : ", '") + identifier + "'";
      Log::Error("Save-game store could not save " + names + ": " + why + "; kept in memory, tried again later");
    }
    Trouble(MeansNoSpace(lastCode_, lastErrno_));
    nextRetry_ = (now_ ? now_() : 0) + kRetrySeconds;
    return false;
  }
  if (failing_) {
    Log::Info("Save-game store saves again: " + std::to_string(pending_.size()) +
              " record(s) kept in memory are stored");
    failing_ = false;
    told_ = false;
  }
  pending_.clear();
  return true;
}

bool SqliteSaveGameStore::OpenLater() {
  std::string error = RefusedFile();
  if (error.empty() && TryOpen(&error) == OpenResult::Ok) return true;
  Close();
  return false;
}

void SqliteSaveGameStore::Trouble(bool noSpace) {
  failing_ = true;
  Tell(unreadable_ && !noSpace ? kUnreadableNotice : noSpace ? kNoSpaceNotice : kCannotSaveNotice);
}

void SqliteSaveGameStore::Tell(std::string text) {
  if (told_) return;
  if (!notice_) {
    untold_ = std::move(text);
    return;
  }
  told_ = true;
  untold_.clear();
  notice_(text);
}

void SqliteSaveGameStore::SetNotice(std::function<void(const std::string& text)> notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
  if (!untold_.empty()) Tell(untold_);
}

ISaveGameStore::Health SqliteSaveGameStore::health() const {
  if (unreadable_) return Health::Unreadable;
  return failing_ || !pending_.empty() ? Health::NotSaving : Health::Saving;
}

bool SqliteSaveGameStore::RetryPending() {
  std::lock_guard lock(mutex_);
  if (unreadable_) return pending_.empty();
  return Flush();
}

void SqliteSaveGameStore::ServeFromMainLoop(std::function<double()> now) {
  if (!now_) EventSources::Add(this);
  now_ = now ? std::move(now) : SteadySeconds;
}

void SqliteSaveGameStore::Poll() {
  if (!pending_.empty() && !unreadable_ && now_() >= nextRetry_) RetryPending();
}

std::optional<double> SqliteSaveGameStore::SecondsUntilDue() const {
  if (pending_.empty() || unreadable_) return std::nullopt;
  return std::max(0.0, nextRetry_ - now_());
}

bool SqliteSaveGameStore::Exists(const std::string& identifier) {
  // Takes no lock because KeepAside calls it with mutex_ held. It borrows select_, so it must not
  // run while a read is using that statement.
  StatementUse use(select_);
  return BindText(select_, 1, identifier) && sqlite3_step(select_) == SQLITE_ROW;
}

std::string SqliteSaveGameStore::KeepAside(const std::string& identifier) {
  std::lock_guard lock(mutex_);
  // What is kept in memory goes first, so the move sees the newest rows.
  if (!db_ || !Flush()) return "";
  std::string backup = identifier + ".corrupt";
  for (int n = 2; Exists(backup); ++n) backup = identifier + ".corrupt." + std::to_string(n);
  StatementUse use(rename_);
  if (!BindText(rename_, 1, identifier) || !BindText(rename_, 2, backup) || sqlite3_step(rename_) != SQLITE_DONE ||
      sqlite3_changes(db_) != 1) {
    LogFailure("keep aside", identifier);
    return "";
  }
  return backup;
}

std::vector<std::string> SqliteSaveGameStore::Identifiers() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  Flush();
  if (!db_) return ids;
  StatementUse use(list_);
  while (sqlite3_step(list_) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(list_, 0);
    ids.emplace_back(text ? reinterpret_cast<const char*>(text) : "", sqlite3_column_bytes(list_, 0));
  }
  return ids;
}
