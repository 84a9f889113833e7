// "Preparar la noche" against hostile folders, stores and manifests, over a catalogue of four
// challenges: what is under the cache's names, what the store sends and what its manifest says.
#include <sys/stat.h>

#include <climits>

#include "catalogue/components.h"
#include "platform/content/store_address.h"
#include "platform/http/range_store.h"
#include "toolkit/label.h"
#include "video/night_download_manager.h"
#include "video/video_fixture.h"

namespace {
const std::string kVideos = std::string(QB_ASSETS_DIR) + "/videos/challenges/";
// Challenges are numbered from 1 and the videos vector from 0, hence videos[n - 1] throughout.
constexpr int kCount = 4;
const std::string kManifestRefused = "La lista de vídeos del servidor no es válida: la descarga se ha detenido.";

// Name(3) is qvsitu0003.mp4. The zeros are fixed, so only one-digit numbers keep the four-digit
// form.
std::string Name(int n) { return "qvsitu000" + std::to_string(n) + ".mp4"; }

// Writes a catalogue sheet of four challenges, serves their videos from the local server and
// points the content store at it. A test then serves a manifest, puts files under the cache's
// names and only after that calls Night, whose Refresh reads the folder as it was left. RunNight
// drives the download and returns the message shown at its end.
class NightTest : public VideoFixture {
 protected:
  NightTest() {
    RegisterCatalogueComponents();
    nlohmann::json rows = nlohmann::json::array();
    for (int n = 1; n <= kCount; ++n) {
      rows.push_back({{"id", "QVSITU000" + std::to_string(n)},
                      {"name", "Reto " + std::to_string(n)},
                      {"description", "Una descripción."},
                      {"url", "challenges%2F" + Name(n) + "?v=1"},
                      {"typecode", "situacion"},
                      {"timer", 60}});
      videos.push_back(ReadFile(kVideos + Name(n)));
    }
    // Lies beside the data folder and not in it, as the suffix is added to the folder's own path;
    // the destructor removes it.
    sheet = data.string() + ".sheet.json";
    std::ofstream(sheet) << nlohmann::json{{"dataArray", rows}}.dump();
    SetContentStoreAddress("http://127.0.0.1:" + std::to_string(server.Port()));
    for (int n = 1; n <= kCount; ++n) server.Set("/challenges/" + Name(n), videos[n - 1]);
  }
  ~NightTest() override { fs::remove(sheet); }

  // The cached file of challenge n, and the manifest entry that describes it truly.
  fs::path Cached(int n) const { return Cache() / ("challenges%2F" + Name(n) + "?v=1"); }
  nlohmann::json Entry(int n) const {
    return {{"bytes", videos[n - 1].size()}, {"hash", Files::Sha256(kVideos + Name(n), 1LL << 30)}};
  }
  void ServeManifest(const nlohmann::json& entries) {
    server.Set("/manifest.json", nlohmann::json{{"videos", entries}}.dump());
  }
  nlohmann::json TrueManifest() const {
    nlohmann::json entries;
    for (int n = 1; n <= kCount; ++n) entries["challenges/" + Name(n)] = Entry(n);
    return entries;
  }

  // A fresh manager, as after a restart.
  NightDownloadManager* Night() {
    // Dumping the path as json adds the quotes and escapes it needs inside the scene text.
    rt.Spawn(R"({"name": "Catalogue", "components": [{"type": "QRScannerManager", "codesheets": )" +
             nlohmann::json(sheet).dump() + "}]}");
    Object* o = rt.Create("Night");
    auto* night = o->AddComponent<NightDownloadManager>();
    night->messageLabel = o->AddChild("Message")->AddComponent<Label>();
    night->progressLabel = o->AddChild("Progress")->AddComponent<Label>();
    // Each call points box at the newest manager's label, so a test reads the state after the
    // latest restart.
    box = o->AddChild("Box")->AddComponent<Label>();
    night->boxLabels = {box};
    rt.Step();
    // Fills the box label before any download, so a test can check what was counted from the files
    // alone.
    night->Refresh();
    return night;
  }
  // Runs the night to its end; its message.
  std::string RunNight(NightDownloadManager* night) {
    night->PrepareNight();
    EXPECT_TRUE(rt.StepUntil([&] { return !night->Running(); }, 60)) << "the night never ends";
    return night->messageLabel->text;
  }
  // Compared whole, not printed: a video's bytes would flood the output.
  void ExpectStoredWhole(int n) { EXPECT_TRUE(ReadFile(Cached(n).string()) == videos[n - 1]) << Name(n); }

  TestRuntime rt;
  std::vector<std::string> videos;
  std::string sheet;
  Label* box = nullptr;
};

TEST_F(NightTest, FoldersFifosAndLinksAtTheCachesNamesNeitherStopNorBlockTheNight) {
  fs::create_directories(Cache());
  const fs::path elsewhere = data.string() + ".elsewhere";
  const std::string head = videos[3].substr(0, 1000);
  std::ofstream(elsewhere, std::ios::binary) << head;
  // Each challenge has its own obstacle: a folder where the resume record of 1 belongs, a FIFO as
  // the partial file of 2, a FIFO as the record beside an ordinary partial file of 3, and for 4 a
  // partial file that shares its data with a file elsewhere. Opening a FIFO with nobody at the
  // other end can block for good, which would hang the night.
  fs::create_directories(Cached(1).string() + ".partial.info/inner");
  ASSERT_EQ(::mkfifo((Cached(2).string() + ".partial").c_str(), 0644), 0);
  std::ofstream(Cached(3).string() + ".partial", std::ios::binary) << videos[2].substr(0, 1000);
  ASSERT_EQ(::mkfifo((Cached(3).string() + ".partial.info").c_str(), 0644), 0);
  fs::create_hard_link(elsewhere, Cached(4).string() + ".partial");
  ASSERT_EQ(::mkfifo((data / "verified_videos").c_str(), 0644), 0);
  // The record gives the right address and full size, so the linked partial file looks like one to
  // continue. Appending to it would change the file elsewhere, which is compared with its first
  // 1000 bytes at the end.
  std::ofstream(Cached(4).string() + ".partial.info")
      << "quimbaro-resume 1\n"
      << ContentStoreUrl("challenges%2F" + Name(4) + "?v=1") << "\n\"x\"\n\n"
      << videos[3].size() << "\n";
  // Sizes no file can have: the progress sums must not overflow.
  nlohmann::json entries = TrueManifest();
  // Adding anything to the largest 64-bit value overflows, and 1e300 fits no integer type. Both
  // videos must still be stored, so such a size may not count against the file.
  entries["challenges/" + Name(1)]["bytes"] = LLONG_MAX;
  entries["challenges/" + Name(2)]["bytes"] = 1e300;
  ServeManifest(entries);

  NightDownloadManager* night = Night();
  EXPECT_EQ(RunNight(night), "Todo listo: los vídeos se pueden ver sin conexión.");
  EXPECT_EQ(night->Percent(), 100);
  for (int n = 1; n <= kCount; ++n) ExpectStoredWhole(n);
  EXPECT_EQ(ReadFile(elsewhere.string()), head) << "nothing was written through the link";
  fs::remove(elsewhere);
  for (auto& e : fs::directory_iterator(Cache()))
    EXPECT_TRUE(e.is_regular_file() && e.path().string().find(".partial") == std::string::npos) << e.path();
  EXPECT_TRUE(fs::is_regular_file(data / "verified_videos"));
}

TEST_F(NightTest, OnlyFilesFoundWholeAreOnTheDeviceAndACutOneIsFetchedAgain) {
  ServeManifest(TrueManifest());
  fs::create_directories(Cache());
  std::ofstream(Cached(1), std::ios::binary) << videos[0].substr(0, 1000);  // cut
  std::ofstream(Cached(2), std::ios::binary) << "";                         // empty
  fs::create_symlink(sheet, Cached(3));                                     // not a video
  std::ofstream(Cached(4), std::ios::binary) << videos[3];                  // whole, never checked
  NightDownloadManager* night = Night();
  // Challenge 4 is whole but was never checked, so it does not count yet: 0 of 4. The night then
  // checks it without a request.
  EXPECT_EQ(box->text, "Situación: 0 de 4 vídeos · 0,0 MB");
  EXPECT_EQ(RunNight(night), "Todo listo: los vídeos se pueden ver sin conexión.");
  for (int n = 1; n <= kCount; ++n) ExpectStoredWhole(n);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(server.Requests("/challenges/" + Name(n)), 1) << Name(n);
  EXPECT_EQ(server.Requests("/challenges/" + Name(4)), 0) << "a whole copy is checked, not fetched";
  EXPECT_NE(ReadFile(sheet), "") << "the link was removed, not what it pointed at";

  // After a restart the record says what is on the device, until a file changes under it.
  night = Night();
  // A search from position 0 that must return 0 tests the beginning only; the size that follows is
  // left open.
  EXPECT_EQ(box->text.rfind("Situación: Listo sin conexión · ", 0), 0u) << box->text;
  // The record still lists this video, but the file is now 1000 bytes long, so Refresh must
  // compare the two and drop to 3 of 4.
  fs::resize_file(Cached(2), 1000);
  night->Refresh();
  EXPECT_EQ(box->text.rfind("Situación: 3 de 4 vídeos", 0), 0u) << box->text;
  EXPECT_EQ(RunNight(night), "Todo listo: los vídeos se pueden ver sin conexión.");
  ExpectStoredWhole(2);
  // Two in all: one from the first night and one for the shortened file. Challenge 1 was untouched
  // and stays at one.
  EXPECT_EQ(server.Requests("/challenges/" + Name(2)), 2);
  EXPECT_EQ(server.Requests("/challenges/" + Name(1)), 1);
}

TEST_F(NightTest, AHostileManifestStopsTheNightWithAMessageAndNothingIsFetched) {
  std::string many;
  // The loop includes its upper bound and the list already begins with an entry a, so the manifest
  // holds kMaxVideos + 2 videos.
  for (size_t i = 0; i <= StoreManifest::kMaxVideos; ++i) many += ",\"v" + std::to_string(i) + "\": {\"bytes\": 1}";
  // Each body tests one limit. The padding alone has kMaxBytes characters, so the braces around it
  // push the text over. The deep one opens three million arrays, which would exhaust the stack of
  // a parser that calls itself for each level.
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"huge", "{\"videos\": {}, \"pad\": \"" + std::string(StoreManifest::kMaxBytes, ' ') + "\"}"},
      {"deep", "{\"videos\": " + std::string(3'000'000, '[') + "}"},
      {"too many", "{\"videos\": {\"a\": {}" + many + "}}"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Set("/manifest.json", c.body);
    int before = server.Requests();
    EXPECT_EQ(RunNight(Night()), kManifestRefused);
    EXPECT_EQ(server.Requests(), before + 1) << "only the manifest was asked for";
    EXPECT_TRUE(log.Contains("manifest.json refused"));
  }
}

TEST_F(NightTest, TwoBodiesLargerThanTheManifestSaysStopTheNight) {
  ServeManifest(TrueManifest());
  server.Set("/challenges/" + Name(1), "", CountingServer::Mode::Huge);     // announced too large
  server.Set("/challenges/" + Name(2), "", CountingServer::Mode::Endless);  // grows too large
  EXPECT_EQ(RunNight(Night()), "El servidor de vídeos envía archivos demasiado grandes: la descarga se ha detenido.");
  // Never asked for, although it comes next: after two oversized bodies the night stops instead of
  // going through the rest.
  EXPECT_EQ(server.Requests("/challenges/" + Name(3)), 0);
  // A missing folder and an empty one are both accepted; the missing one is tested first because
  // is_empty throws on it.
  EXPECT_TRUE(!fs::exists(Cache()) || fs::is_empty(Cache())) << "nothing of them is kept";
}

// A junk partial file with a good record is fetched afresh the same night; another video's bytes
// sent for a video with a hash are never stored; and neither is blamed on the connection.
TEST_F(NightTest, ARefusedResumeStartsAfreshAndAWrongVideoIsNeverStored) {
  // Takes the place of the fixture's server for this test, so the store address is set again and
  // the videos and the manifest are served from here.
  RangeStore store;
  SetContentStoreAddress(store.Url(""));
  nlohmann::json entries = TrueManifest();
  entries["challenges/" + Name(1)].erase("hash");  // only the container check can tell
  for (int n = 1; n <= kCount; ++n) store.Set("/challenges/" + Name(n), videos[n - 1], "\"" + std::to_string(n) + "\"");
  // A whole video, but not challenge 2: only its hash can tell.
  entries["challenges/" + Name(2)].erase("bytes");
  store.Set("/challenges/" + Name(2), videos[0], "\"2\"");
  store.Set("/manifest.json", nlohmann::json{{"videos", entries}}.dump(), "\"m\"");
  fs::create_directories(Cache());
  // The record that follows has the right address, the tag served for this video and its full
  // size, so the junk is resumed. 5000 junk bytes plus the rest from the store make a file of the
  // right length with a wrong beginning, which must be refused and fetched again from zero.
  std::ofstream(Cached(1).string() + ".partial", std::ios::binary) << std::string(5000, 'j');
  std::ofstream(Cached(1).string() + ".partial.info")
      << "quimbaro-resume 1\n"
      << ContentStoreUrl("challenges%2F" + Name(1) + "?v=1") << "\n\"1\"\n\n"
      << videos[0].size() << "\n";
  // Only challenge 2 counts as failed: challenge 1 recovers within the same night, so its refused
  // resume does not appear in the message.
  EXPECT_EQ(RunNight(Night()), "No se pudieron descargar 1 vídeos: el servidor no ha enviado vídeos válidos.");
  ExpectStoredWhole(1);
  ExpectStoredWhole(3);
  ExpectStoredWhole(4);
  EXPECT_FALSE(fs::exists(Cached(2)));
  EXPECT_EQ(box->text.rfind("Situación: 3 de 4 vídeos", 0), 0u) << box->text;
}
}  // namespace
