// The packaged videos served by a real remote store, nginx on 127.0.0.1 with a config of the test's
// own: the challenge flow and the night download against it, with ranges, a 404, a connection cut
// mid-body and a stall.
#include <algorithm>

#include "catalogue/components.h"
#include "catalogue/qr_scanner_manager.h"
#include "platform/content/store_address.h"
#include "support/nginx_store.h"
#include "toolkit/image.h"
#include "video/media_player.h"
#include "video/new_video_manager.h"
#include "video/night_download_manager.h"
#include "video/video_fixture.h"

namespace {
const std::string kVideos = std::string(QB_ASSETS_DIR) + "/videos";
const std::string kInstruction = "instructions%2Fcomo-jugar.mp4?v=1";

class NginxStoreTest : public VideoFixture {
 protected:
  static CurlHttpOptions QuickToGiveUp() {
    CurlHttpOptions o;
    o.lowSpeedLimitBytes = 1000;
    o.lowSpeedTimeSeconds = 1;
    return o;
  }
  NginxStoreTest() : VideoFixture(QuickToGiveUp()) {}
  void SetUp() override {
    if (!NginxStore::Installed()) GTEST_FAIL() << "nginx-light is not installed (scripts/setup installs it)";
    store = std::make_unique<NginxStore>(kVideos, 4'000'000);
    ASSERT_TRUE(store->Running()) << store->ErrorLog();
    SetContentStoreAddress(store->Address());
    RegisterCatalogueComponents();
  }
  void TearDown() override { store.reset(); }
  int CountRequests(const std::string& needle) const {
    int n = 0;
    for (auto& line : store->Requests()) n += line.find(needle) != std::string::npos;
    return n;
  }
  // The night manager over the whole catalogue and one instruction video.
  NightDownloadManager* Night() {
    rt.Spawn(
        R"({"name": "Catalogue", "components": [{"type": "QRScannerManager", "codesheets": "catalogue/challenges.json"}]})");
    auto* night = rt.Create("Night")->AddComponent<NightDownloadManager>();
    night->instructionVideos = {kInstruction};
    rt.Step();
    return night;
  }
  // Every stored file is the packaged one, byte for byte, and none is left unfinished.
  void ExpectStoredAsPackaged() {
    int files = 0;
    for (auto& e : fs::directory_iterator(Cache())) {
      std::string name = e.path().filename().string();
      ASSERT_EQ(name.find(".partial"), std::string::npos) << name;
      std::string packaged = name == "como-jugar.mp4" ? kVideos + "/instructions/como-jugar.mp4"
                                                      : kVideos + "/challenges/" + name.substr(13, name.find('?') - 13);
      EXPECT_EQ(ReadFile(e.path().string()), ReadFile(packaged)) << name;
      ++files;
    }
    EXPECT_EQ(files, int(QRScannerManager::Instance()->codes.size()) + 1);
  }
  // A partial file that holds bytes and names its object: one a cancel keeps (an empty one, made as
  // a transfer starts, is removed).
  // The cache folder's files with their sizes, in name order.
  std::vector<std::string> CacheListing() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(Cache(), ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code sizeError;
      auto size = fs::file_size(it->path(), sizeError);
      out.push_back(it->path().filename().string() + " " + (sizeError ? "?" : std::to_string(size)));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  bool AnyPartial() const {
    std::error_code ec;
    for (auto& e : fs::directory_iterator(Cache(), ec)) {
      if (e.path().extension() != ".partial") continue;
      // A file renamed into place meanwhile has no size: that is no partial file.
      std::error_code sizeError, infoError;
      auto size = fs::file_size(e.path(), sizeError);
      if (!sizeError && size > 0 && fs::exists(e.path().string() + ".info", infoError) && !infoError) return true;
    }
    return false;
  }
  std::unique_ptr<NginxStore> store;
  TestRuntime rt;
};

TEST_F(NginxStoreTest, AChallengePlaysFromTheStoreThenFromTheCacheAndAMissingOneIsAnError) {
  Object* o = rt.Create("Surface");
  auto* player = o->AddComponent<MediaPlayer>();
  player->target = o->AddComponent<Image>();
  int errors = 0;
  player->OnVideoError.AddListener([&] { ++errors; });
  rt.Step();
  player->DownloadAndLoad("challenges%2Fqvsitu0003.mp4?v=1");
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
  EXPECT_EQ(ReadFile((Cache() / "challenges%2Fqvsitu0003.mp4?v=1").string()),
            ReadFile(kVideos + "/challenges/qvsitu0003.mp4"));
  player->Stop();
  player->DownloadAndLoad("challenges%2Fqvsitu0003.mp4?v=1");
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
  EXPECT_EQ(CountRequests("qvsitu0003"), 1) << "the second time comes from the cache";
  EXPECT_EQ(CountRequests("200 - /challenges%2Fqvsitu0003.mp4?v=1"), 1);

  player->DownloadAndLoad("challenges%2Fqvsitu9999.mp4?v=1");
  ASSERT_TRUE(rt.StepUntil([&] { return errors == 1; }));
  EXPECT_EQ(player->StateName(), "ERROR");
  EXPECT_EQ(CountRequests("404 - /challenges%2Fqvsitu9999.mp4"), 1);
  EXPECT_FALSE(fs::exists(Cache() / "challenges%2Fqvsitu9999.mp4?v=1"));
}

TEST_F(NginxStoreTest, TheNightDownloadContinuesWithARangeAfterTheConnectionIsCutMidBody) {
  SetContentStoreAddress(store->Address() + "/slow");  // slow enough to be cut inside a file
  NightDownloadManager* night = Night();
  night->PrepareNight();
  // On a loaded machine a file may finish between seeing its partial file and the cut: then the
  // next file is cut.
  for (int cut = 0; cut < 10 && night->Running() && !log.Contains("continuing"); ++cut) {
    if (!rt.StepUntil([&] { return AnyPartial() || !night->Running(); }, 60)) break;
    store->Stop();  // every connection cut mid-body
    ASSERT_TRUE(store->Start()) << store->ErrorLog();
    rt.StepUntil([&] { return log.Contains("continuing") || !night->Running(); }, 10);
  }
  ASSERT_TRUE(rt.StepUntil([&] { return !night->Running(); }, 240));
  EXPECT_EQ(night->Percent(), 100);
  EXPECT_TRUE(log.Contains("continuing")) << "the cut file was continued";
  EXPECT_GE(CountRequests("206 bytes="), 1) << "with a range request";
  ExpectStoredAsPackaged();
}

TEST_F(NginxStoreTest, ACancelledNightLeavesAPartialFileThatIsNeverPlayedAndIsContinuedNextTime) {
  SetContentStoreAddress(store->Address() + "/slow");
  NightDownloadManager* night = Night();
  // The cancel reaches the transfer on the HTTP worker, which may finish the file it was at before
  // it sees the cancel: the night is then cancelled inside another file.
  std::string name;
  for (int attempt = 0; attempt < 10 && name.empty(); ++attempt) {
    night->PrepareNight();
    ASSERT_TRUE(rt.StepUntil([&] { return AnyPartial(); }, 60));
    night->CancelNight();
    EXPECT_FALSE(night->Running());
    // Settled once the folder has looked the same for a while.
    std::vector<std::string> last;
    int same = 0;
    rt.StepUntil([&] {
      auto now = CacheListing();
      same = now == last ? same + 1 : 0;
      last = std::move(now);
      return same >= 30;
    });
    for (auto& e : fs::directory_iterator(Cache())) {
      std::string file = e.path().filename().string();
      if (e.path().extension() != ".partial") continue;
      std::string finished = file.substr(0, file.size() - std::string(".partial").size());
      if (!fs::exists(Cache() / finished)) name = finished;
    }
  }
  ASSERT_FALSE(name.empty()) << "no cancel left a partial file";

  // With the store gone, that challenge is not played from its partial file.
  store->Stop();
  Object* o = rt.Create("Surface");
  auto* player = o->AddComponent<MediaPlayer>();
  rt.Step();
  player->DownloadAndLoad(name.substr(0, name.find('?')) + "?v=1");
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Error; }));
  EXPECT_FALSE(fs::exists(Cache() / name));

  // Later, with the store back, the night continues where it stopped.
  ASSERT_TRUE(store->Start()) << store->ErrorLog();
  night->PrepareNight();
  ASSERT_TRUE(rt.StepUntil([&] { return !night->Running(); }, 240));
  EXPECT_EQ(night->Percent(), 100);
  EXPECT_GE(CountRequests("206 bytes="), 1);
  ExpectStoredAsPackaged();
}

TEST_F(NginxStoreTest, AStalledStoreEndsByTimeOutWithNothingStored) {
  SetContentStoreAddress(store->Address() + "/stall");
  auto* surface = rt.Create("Surface")->AddComponent<NewVideoManager>();
  rt.Step();
  std::string url = ContentStoreUrl(kInstruction);
  surface->DownloadOnlyStreamingVideo(kInstruction);
  ASSERT_TRUE(rt.StepUntil([&] { return surface->m_strFileName == url; }, 20));
  EXPECT_FALSE(fs::exists(Cache() / "como-jugar.mp4"));
  EXPECT_FALSE(AnyPartial());
}
}  // namespace
