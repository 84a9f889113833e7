/*
 * Checks the challenge catalogue from sheet text to lookup by id. Sheets are parsed from small
 * strings built here and from the shipped file, whose rows are then matched against the table that
 * box codes draw from. The manager tests spawn a scene object that loads a sheet and look ids up
 * through its singleton. Store address, asset root, random seed and reader factory are shared
 * state, so tests set what they need before use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "catalogue/box_codes.h"
#include "catalogue/components.h"
#include "catalogue/qr_code.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/random.h"
#include "platform/content/store_address.h"
#include "support/runtime.h"

namespace {
const char* kRow = R"({"id": "QVSITU0007", "name": "n", "description": "d", "url": "challenges%2Fsituacion.mp4?v=1",
                      "typecode": "situacion", "timer": 60})";

// Rows are pasted in as they are; a caller with several rows supplies the commas.
std::string Sheet(const std::string& rows) {
  return R"({"SheetName": "s", "WorksheetName": "w", "dataArray": [)" + rows + "]}";
}
}  // namespace

TEST(CatalogueSheet, LoadsRowsAndMakesStoreUrls) {
  // The address is global to the process, so it is set before parsing and set again after the
  // checks. The trailing slash must not be doubled in the resulting URL.
  SetContentStoreAddress("http://127.0.0.1:9999/");
  auto sheet = QRCode::Parse(Sheet(kRow), "t");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->SheetName, "s");
  ASSERT_EQ(sheet->dataArray.size(), 1u);
  const QRCodeData& d = sheet->dataArray[0];
  EXPECT_EQ(d.Id(), "QVSITU0007");
  EXPECT_EQ(d.Url(), "http://127.0.0.1:9999/challenges%2Fsituacion.mp4?v=1");
  EXPECT_EQ(d.Timer(), 60);
  SetContentStoreAddress("http://127.0.0.1:8080");

  auto noArray = QRCode::Parse(R"({"SheetName": "s"})", "t");
  ASSERT_TRUE(noArray);
  EXPECT_TRUE(noArray->dataArray.empty());
  QRCodeData fresh;
  EXPECT_EQ(fresh.Timer(), 0);
  EXPECT_TRUE(fresh.Id().empty());
}

TEST(CatalogueSheet, BrokenRowsFailNamingTheRow) {
  struct Case {
    std::string second;
    std::string logged;
  };
  std::string good = kRow;
  // The id is changed first, so the message must name QVSITU0008 and cannot pass by naming the
  // good row before it.
  auto without = [&](const std::string& key) {
    auto j = nlohmann::json::parse(good);
    j["id"] = "QVSITU0008";
    j.erase(key);
    return j.dump();
  };
  auto with = [&](const std::string& key, nlohmann::json v) {
    auto j = nlohmann::json::parse(good);
    j["id"] = "QVSITU0008";
    j[key] = v;
    return j.dump();
  };
  // Rows are counted from 1 and the good row comes first, so the broken one is row 2. Control
  // characters in a column name must reach the log as \x0D\x0A, or a sheet could start a log line
  // of its own.
  std::vector<Case> cases = {
      {without("timer"), "row 2 (QVSITU0008): missing column timer"},
      {without("url"), "row 2 (QVSITU0008): missing column url"},
      {with("timer", "60"), "row 2 (QVSITU0008): column timer is not a whole number"},
      {with("timer", 1.5), "row 2 (QVSITU0008): column timer is not a whole number"},
      {with("timer", 0), "row 2 (QVSITU0008): timer out of range"},
      {with("name", 3), "row 2 (QVSITU0008): column name is not text"},
      {with("url", "http://elsewhere/x.mp4"), "row 2 (QVSITU0008): url must be a store-relative object name"},
      {with("url", "..%2F..%2Fsecret.mp4"), "row 2 (QVSITU0008): url must be a store-relative object name"},
      {with("url", "clip.mp4\r\nHost: elsewhere"), "row 2 (QVSITU0008): url must be a store-relative object name"},
      {with("colour\r\nFAKE: line", "red"), "row 2 (QVSITU0008): unknown column colour\\x0D\\x0AFAKE: line"},
      {with("colour", "red"), "row 2 (QVSITU0008): unknown column colour"},
      {with("id", ""), "row 2 (): empty id"},
      {"[1]", "row 2: not a record"},
  };
  for (auto& c : cases) {
    LogCapture log;
    // One broken row fails the whole sheet, even though the row before it is good.
    EXPECT_FALSE(QRCode::Parse(Sheet(good + "," + c.second), "bad.json")) << c.logged;
    EXPECT_TRUE(log.Contains("Catalogue sheet bad.json: " + c.logged)) << c.logged;
  }
  LogCapture log;
  EXPECT_FALSE(QRCode::Parse("{not json", "bad.json"));
  EXPECT_FALSE(QRCode::Parse(R"({"dataArray": {}})", "bad.json"));
  EXPECT_FALSE(QRCode::Load("catalogue/no_such_sheet.json"));
  EXPECT_TRUE(log.Contains("no_such_sheet.json: cannot be read"));
}

TEST(CatalogueSheet, ShippedSheetCoversEveryDrawableId) {
  auto sheet = QRCode::Load(std::string(QB_ASSETS_DIR) + "/catalogue/challenges.json");
  ASSERT_TRUE(sheet);
  // Holds pointers into the sheet's array, which therefore must not grow or move while the map is
  // in use.
  std::map<std::string, const QRCodeData*> byId;
  std::set<std::string> names;
  for (auto& d : sheet->dataArray) {
    EXPECT_TRUE(byId.emplace(d.id, &d).second) << "duplicate " << d.id;
    EXPECT_TRUE(names.insert(d.name).second) << "duplicate name " << d.name;
    EXPECT_FALSE(d.description.empty()) << d.id;
    // Each challenge names its own video; lower-case, so no upper-case "F" can cut its cache name.
    std::string file = d.id;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_EQ(d.url, ContentStoreUrl("challenges%2F" + file + ".mp4?v=1")) << d.id;
    EXPECT_GT(d.timer, 0);
  }
  std::map<std::string, std::string> typeOf = {
      {"QVSITU00", "situacion"}, {"QVSILA00", "silaba"}, {"QVCATE00", "categoria"}, {"QVSUNA00", "unatras"}};
  int drawable = 0;
  for (auto& box : BoxCodeTable()) {
    // This code draws from the same prefix as another box, so counting it would count those
    // challenges twice.
    if (std::string(box.code) == "0123456789") continue;
    for (int n = box.lo; n < box.hiExclusive; ++n) {
      std::string id = box.prefix + FormatTwoDigits(n);
      ASSERT_TRUE(byId.count(id)) << id;
      EXPECT_EQ(byId[id]->typecode, typeOf[box.prefix]) << id;
      ++drawable;
    }
  }
  // The four boxes add up to 49 + 36 + 51 + 36 = 172.
  EXPECT_EQ(drawable, 172);
  EXPECT_GT(sheet->dataArray.size(), 172u);  // and the board images
}

TEST(BoxCodes, ThousandDrawsStayInTheirRange) {
  // A fixed seed makes the draws the same on each run, so the coverage check below cannot fail by
  // chance.
  Random::Seed(7);
  struct Box {
    std::string code, prefix;
    int max;
  };
  for (const Box& b : std::vector<Box>{{"QV24451MR3", "QVSITU00", 49},
                                       {"QV28832MR3", "QVSILA00", 36},
                                       {"QV53189MR3", "QVCATE00", 51},
                                       {"QV87784MR3", "QVSUNA00", 36},
                                       {"0123456789", "QVSUNA00", 36}}) {
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
      std::string id = DrawChallengeId(b.code);
      ASSERT_EQ(id.size(), 10u);
      ASSERT_EQ(id.substr(0, 8), b.prefix);
      // The length check above guarantees two digits here: "QVSITU0007" leaves "07", which gives
      // 7.
      int n = std::stoi(id.substr(8));
      ASSERT_GE(n, 1) << id;
      ASSERT_LE(n, b.max) << id;
      seen.insert(n);
    }
    // With even draws, 1000 tries miss some number of the largest box, 51, about once in eight
    // million seeds.
    EXPECT_EQ(int(seen.size()), b.max) << b.code;  // every challenge of the box can come up
  }
  // Codes are matched by exact case, and an unknown or empty code yields an empty id.
  EXPECT_EQ(DrawChallengeId("qv24451mr3"), "");
  EXPECT_EQ(DrawChallengeId(""), "");
  EXPECT_EQ(FormatTwoDigits(7), "07");
  // Two digits is a minimum width: longer numbers are not cut.
  EXPECT_EQ(FormatTwoDigits(123), "123");
}

class CatalogueManager : public testing::Test {
 protected:
  // Components must be registered before a scene names them, and the root lets the sheet be given
  // by a relative path.
  void SetUp() override {
    RegisterCatalogueComponents();
    Assets::SetRoot(QB_ASSETS_DIR);
  }
  TestRuntime rt;
};

TEST_F(CatalogueManager, FindsExactIdsFirstInSheetOrder) {
  int readersMade = 0;
  // The factory is static and captures a local by reference, so it is cleared below before that
  // local goes out of scope. It may return null: the manager still loads its sheet.
  QRScannerManager::makeDefaultReader = [&] {
    ++readersMade;
    return std::shared_ptr<IReader>();
  };
  auto roots = rt.Spawn(R"({"name": "Catalogue", "components": [{"type": "QRScannerManager",
      "codesheets": "catalogue/challenges.json"}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* m = QRScannerManager::Instance();
  ASSERT_TRUE(m);
  EXPECT_EQ(readersMade, 1);
  QRScannerManager::makeDefaultReader = nullptr;
  ASSERT_TRUE(m->FoundQRCode("QVSITU0007"));
  EXPECT_EQ(m->FoundQRCode("QVSITU0007")->id, "QVSITU0007");
  EXPECT_FALSE(m->FoundQRCode("qvsitu0007"));
  EXPECT_FALSE(m->FoundQRCode("QVSITU0007 "));
  EXPECT_FALSE(m->FoundQRCode(""));

  // Duplicate ids: the earlier row wins.
  QRCodeData a, b;
  a.id = b.id = "DUP";
  a.name = "first";
  b.name = "second";
  // The list holds plain pointers to the two local records, so it is emptied again before they go
  // away.
  m->codes = {&a, &b};
  EXPECT_EQ(m->FoundQRCode("DUP")->name, "first");
  m->codes.clear();
  EXPECT_FALSE(m->FoundQRCode("QVSITU0007"));
  // Raising without listeners is harmless; with one, it gets the record.
  m->OnQRMissed.Invoke();
  int found = 0;
  // The subscription has to be kept in a variable; dropping it would end the listening at once.
  auto sub = m->OnQRFound.Subscribe([&](const QRCodeData& d) { found += d.name == "first"; });
  m->OnQRFound.Invoke(a);
  EXPECT_EQ(found, 1);
  // Destruction is deferred, so a step is needed to carry it out before the test ends.
  Object::Destroy(roots[0]);
  rt.Step();
}

TEST_F(CatalogueManager, BrokenSheetFailsTheScene) {
  LogCapture log;
  auto roots = rt.Spawn(R"({"name": "Catalogue", "components": [{"type": "QRScannerManager",
      "codesheets": "catalogue/missing.json"}]})");
  // A sheet that cannot be loaded leaves no objects at all, not a manager with an empty list.
  EXPECT_TRUE(roots.empty());
  EXPECT_TRUE(log.Contains("missing.json"));
}
