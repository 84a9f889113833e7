/*
 * Runs SqliteSaveGameStore on real files in temporary folders. Save and Load handle typed records
 * stored as CBOR, while Write and Read handle raw bytes, which lets the tests plant damaged
 * records. Bad records and bad database files share one pattern: the original is kept under
 * another name, one error is logged and work goes on with defaults or a fresh store. A LogCapture
 * has to exist before the call whose errors it counts, and that call is often the store's
 * constructor.
 */
#include "platform/savegame/sqlite/sqlite_save_game_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <random>

#include "engine/log.h"
#include "platform/savegame/temp_save_game.h"

namespace {

// The defaults of a and b differ from zero and empty, so a field filled in by default can be told
// from one that was merely cleared.
struct Sample {
  int a = 1;
  std::string b = "dflt";
  std::vector<std::string> c;
  bool operator==(const Sample&) const = default;
};
// This macro takes missing keys from a default-constructed Sample and ignores keys it does not
// know, which the test of added and missing fields depends on.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Sample, a, b, c)

using Bytes = ISaveGameStore::Bytes;

Bytes Cbor(const nlohmann::json& j) { return nlohmann::json::to_cbor(j); }

// Opening the stream this way empties an existing file first, so the contents replace what was
// there.
void WriteFile(const std::filesystem::path& file, const std::string& contents) {
  std::ofstream out(file, std::ios::binary);
  out << contents;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SqliteSaveGameStore, RecordsSurviveReopeningAndDeleteRemovesOnlyTheirOwn) {
  TempFolder folder;
  // TempFolder creates only its own root, so opening the store has to create both nested folders.
  auto file = SqliteSaveGameStore::FileInFolder(folder.Path() / "nested" / "data");
  {
    // The inner scope closes this store, so the later checks read what reached the disk and not
    // what one object remembers.
    SqliteSaveGameStore store(file);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.Load<Sample>("one").has_value());
    // With a second argument, Load returns that value when there is no record.
    EXPECT_EQ(store.Load("one", Sample{7, "fallback", {}}), (Sample{7, "fallback", {}}));
    EXPECT_TRUE(store.Save("one", Sample{2, "first", {"x"}}));
    EXPECT_TRUE(store.Save("one", Sample{3, "second", {"x", "y"}}));  // upsert replaces
    EXPECT_TRUE(store.Save("two", Sample{4, "other", {}}));
  }
  SqliteSaveGameStore store(file);
  EXPECT_EQ(store.Load<Sample>("one"), (Sample{3, "second", {"x", "y"}}));
  EXPECT_TRUE(store.Delete("one"));
  // Deleting a record that does not exist counts as success.
  EXPECT_TRUE(store.Delete("never-stored"));
  EXPECT_FALSE(store.Load<Sample>("one").has_value());
  EXPECT_EQ(store.Load<Sample>("two"), (Sample{4, "other", {}}));
  EXPECT_EQ(store.Identifiers(), std::vector<std::string>{"two"});
}

TEST(SqliteSaveGameStore, RecordsWithFieldsAddedOrMissingStillLoad) {
  TempSaveGame temp;
  auto& store = temp.Store();
  // Write skips the conversion from Sample, which is how a record lacking b and c can be made. The
  // list of key and value pairs becomes a JSON object.
  ASSERT_TRUE(store.Write("old", Cbor({{"a", 5}})));
  ASSERT_TRUE(store.Write("newer", Cbor({{"a", 6}, {"b", "kept"}, {"addedLater", {1, 2}}})));
  EXPECT_EQ(store.Load<Sample>("old"), (Sample{5, "dflt", {}}));
  EXPECT_EQ(store.Load<Sample>("newer"), (Sample{6, "kept", {}}));
}

TEST(SqliteSaveGameStore, IdentifiersAreDataNeverSql) {
  TempSaveGame temp;
  auto& store = temp.Store();
  const std::vector<std::string> ids = {"x'); DROP TABLE savegame; --", "a\"b", "?1", "", "ñandú ☃"};
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(store.Save(ids[i], Sample{int(i), ids[i], {}}));
  // Reading starts only after all the saves, so an identifier that overwrote or dropped another's
  // record would show up here.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(store.Load<Sample>(ids[i]), (Sample{int(i), ids[i], {}}));
  EXPECT_EQ(store.Identifiers().size(), ids.size());
}

TEST(SqliteSaveGameStore, UnreadableBytesAreKeptAsideWithOneErrorAndDefaultsFollow) {
  // The CBOR writer does not check UTF-8, so this text gets into the record and it is left to Load
  // to turn it down.
  std::string badUtf8 = "\xff\xfe";
  // The text b comes last and is 18 bytes long. Cutting 4 leaves 14, fewer than its stated length.
  Bytes truncated = Cbor({{"a", 1}, {"b", "a long enough text"}});
  truncated.resize(truncated.size() - 4);
  // Decoding this recursively would exhaust the stack long before the end.
  Bytes deep(100000, 0x81);
  // The innermost list needs one element. With it the bytes are well-formed CBOR, and depth alone
  // makes them a problem.
  deep.push_back(0x00);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Some cases cannot be decoded at all, others decode to something that is not a Sample. An empty
  // record is still a record, so it is set aside like the rest and not treated as absent.
  const std::vector<Case> cases = {
      {"garbage", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x13}},
      {"empty", {}},
      {"truncated", truncated},
      {"not an object", Cbor(42)},
      {"wrong field type", Cbor({{"a", "many"}})},
      {"invalid UTF-8 text", Cbor({{"b", badUtf8}})},
      {"nested 100000 lists deep", deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case keeps the backup name free. In a shared one the second case would
    // be kept under a numbered name.
    TempSaveGame temp;
    auto& store = temp.Store();
    ASSERT_TRUE(store.Write("brizolendat", c.bytes));
    LogCapture log;
    // The result must be the caller's fallback, whose values differ from Sample's own 1 and
    // "dflt".
    EXPECT_EQ(store.Load("brizolendat", Sample{9, "defaults", {}}), (Sample{9, "defaults", {}}));
    ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains("'brizolendat'"));
    EXPECT_TRUE(log.Contains("'brizolendat.corrupt'"));
    EXPECT_EQ(store.Read("brizolendat.corrupt"), c.bytes);
    // The bytes were moved, not copied: the original name is free again.
    EXPECT_FALSE(store.Read("brizolendat").has_value());

    // The next save starts fresh and leaves the kept bytes alone.
    EXPECT_TRUE(store.Save("brizolendat", Sample{}));
    EXPECT_EQ(store.Load<Sample>("brizolendat"), Sample{});
    EXPECT_EQ(store.Read("brizolendat.corrupt"), c.bytes);
  }
}

TEST(SqliteSaveGameStore, ASecondBadRecordDoesNotReplaceTheFirstBackup) {
  TempSaveGame temp;
  auto& store = temp.Store();
  ASSERT_TRUE(store.Write("setdat", {1, 2, 3}));
  EXPECT_FALSE(store.Load<Sample>("setdat"));
  // The first Load freed the name, so a second bad record can be planted there while the first
  // backup exists.
  ASSERT_TRUE(store.Write("setdat", {4, 5, 6}));
  LogCapture log;
  EXPECT_FALSE(store.Load<Sample>("setdat"));
  EXPECT_TRUE(log.Contains("'setdat.corrupt.2'"));
  EXPECT_EQ(store.Read("setdat.corrupt"), (Bytes{1, 2, 3}));
  EXPECT_EQ(store.Read("setdat.corrupt.2"), (Bytes{4, 5, 6}));
}

// The fixed seed yields the same bytes on each run, so a failure can be repeated.
std::string RandomBytes(size_t n) {
  std::mt19937 rng(1234);
  std::string s(n, '\0');
  for (auto& ch : s) ch = static_cast<char>(rng() & 0xff);
  return s;
}

TEST(SqliteSaveGameStore, AFileThatIsNotADatabaseIsRenamedAsideAndAFreshStoreWorks) {
  // The header ends in its NUL byte. NOLINTNEXTLINE(bugprone-string-constructor)
  std::string header = std::string("SQLite format 3", 16) + RandomBytes(4080);
  struct Case {
    const char* what;
    std::string contents;
  };
  // The last case begins with the text that marks an SQLite file, so looking at the start alone
  // would accept it. Its 16 + 4080 bytes make 4096.
  const std::vector<Case> cases = {
      {"random bytes", RandomBytes(8192)},
      {"a short text", "not a database at all\n"},
      {"database header over garbage", header},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    auto file = SqliteSaveGameStore::FileInFolder(folder.Path());
    WriteFile(file, c.contents);
    {
      LogCapture log;
      SqliteSaveGameStore store(file);
      ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u) << log.Lines().front();
      EXPECT_TRUE(log.Contains(file.string()));
      ASSERT_TRUE(store.IsOpen());
      EXPECT_EQ(store.SetAsideFile(), std::filesystem::path(file.string() + ".corrupt"));
      // The renamed file must hold the original contents byte for byte.
      EXPECT_EQ(ReadFile(store.SetAsideFile()), c.contents);
      EXPECT_FALSE(store.Load<Sample>("brizolendat").has_value());
      EXPECT_TRUE(store.Save("brizolendat", Sample{20, "fresh", {}}));
    }
    LogCapture log;
    // The replacement is an ordinary database by now, so opening it again logs no error and finds
    // the saved record.
    SqliteSaveGameStore reopened(file);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    EXPECT_EQ(reopened.Load<Sample>("brizolendat"), (Sample{20, "fresh", {}}));
  }
}

TEST(SqliteSaveGameStore, RowsStillReadableInADamagedDatabaseAreCarriedOver) {
  TempFolder folder;
  auto file = SqliteSaveGameStore::FileInFolder(folder.Path());
  {
    SqliteSaveGameStore store(file);
    ASSERT_TRUE(store.Save("brizolendat", Sample{20, "credits", {}}));
    ASSERT_TRUE(store.Save("setdat", Sample{5, "settings", {}}));
  }
  // Pages of another table, written after ours, are then smashed.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Forty blobs of 3000 bytes come to about 120000 bytes, well over the 12 pages of 4096 (49152
  // bytes) required below.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE other (x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                         "FROM n WHERE i < 40) INSERT INTO other SELECT randomblob(3000) FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closing the last connection moves the write-ahead log into the main file, so the bytes read
  // next are the whole database.
  sqlite3_close(db);
  std::string bytes = ReadFile(file);
  ASSERT_GT(bytes.size(), 12u * 4096);
  // Overwrites four pages, bytes 24576 to 40959. The start of the file, with the two records saved
  // first, stays intact.
  std::fill(bytes.begin() + 6 * 4096, bytes.begin() + 10 * 4096, '\xff');
  WriteFile(file, bytes);

  LogCapture log;
  SqliteSaveGameStore store(file);
  ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(log.Contains("recovered 2 record(s)")) << log.Lines().front();
  EXPECT_EQ(ReadFile(store.SetAsideFile()), bytes);  // kept exactly as found
  EXPECT_EQ(store.Load<Sample>("brizolendat"), (Sample{20, "credits", {}}));
  EXPECT_EQ(store.Load<Sample>("setdat"), (Sample{5, "settings", {}}));
  // The temporary salvage file must not be left beside the store.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".salvage"));
}

TEST(SqliteSaveGameStore, SomeoneElsesDatabaseIsSetAsideNotChanged) {
  TempFolder folder;
  auto file = SqliteSaveGameStore::FileInFolder(folder.Path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The table has the store's own table name but different columns, so the name alone cannot show
  // whose database it is.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE savegame (name TEXT); INSERT INTO savegame VALUES ('theirs')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  LogCapture log;
  SqliteSaveGameStore store(file);
  EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u);
  EXPECT_FALSE(store.SetAsideFile().empty());
  EXPECT_TRUE(store.Save("brizolendat", Sample{}));
}

TEST(SqliteSaveGameStore, AnUnopenablePlaceFailsQuietlyWithoutCrashing) {
  TempFolder folder;
  WriteFile(folder.Path() / "plain-file", "x");
  LogCapture log;
  // The parent of this path is a plain file, so no folder or database can be created there
  // whatever the user's permissions.
  SqliteSaveGameStore store(folder.Path() / "plain-file" / "savegame.sqlite");
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u);
  EXPECT_FALSE(store.Save("brizolendat", Sample{}));
  EXPECT_FALSE(store.Load<Sample>("brizolendat").has_value());
  EXPECT_EQ(ReadFile(folder.Path() / "plain-file"), "x");
}

TEST(SqliteSaveGameStore, UsesTheWriteAheadLog) {
  TempSaveGame temp;
  ASSERT_TRUE(temp.Store().Save("brizolendat", Sample{}));
  sqlite3* db = nullptr;
  // WAL mode is recorded in the database file, so a second, independent connection can report it
  // while the store is still open.
  ASSERT_EQ(sqlite3_open(temp.Store().File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

}  // namespace
