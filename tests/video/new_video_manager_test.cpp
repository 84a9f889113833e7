#include "video/new_video_manager.h"

#include <sys/stat.h>

#include <functional>

#include "engine/assets.h"
#include "toolkit/image.h"
#include "video/video_fixture.h"

namespace {
class NewVideoManagerTest : public VideoFixture {
 protected:
  NewVideoManagerTest() {
    Object* o = rt.Create("Surface");
    image = o->AddComponent<Image>();
    surface = o->AddComponent<NewVideoManager>();
    surface->textureTarget = image;
    surface->m_eventOnEnd.AddListener([this] { ++ends; });
    surface->m_eventOnVideoFirstFrameReady.AddListener([this] { ++firstFrames; });
    surface->m_eventOnVideoError.AddListener([this] { ++errors; });
    rt.Step();
    // Registered under the decoded path without a query, yet it also answers
    // /clips%2Fintro.mp4?v=1; the tests use both spellings for the same clip.
    server.Set("/clips/intro.mp4", clip);
  }
  // Starts the cached fetch and steps until the surface was handed an address.
  void Fetch(const std::string& url) {
    // The log still holds the lines of earlier fetches, so only a rise in the count marks this
    // one. The line is also written when a download fails and the URL is streamed, so returning
    // from here does not mean that a file was stored.
    int before = log.Count("Is done and playing ");
    surface->DownloadStreamingVideoAndLoad2(url);
    ASSERT_TRUE(rt.StepUntil([&] { return log.Count("Is done and playing ") > before; }));
  }
  // Gives the position of the first matching line at or after from, or -1. Passing one result as
  // the next from proves that two lines came in that order.
  int IndexOf(const std::string& needle, int from = 0) const {
    auto lines = log.Lines();
    for (int i = from; i < int(lines.size()); ++i)
      if (lines[i].find(needle) != std::string::npos) return i;
    return -1;
  }
  TestRuntime rt;
  Image* image = nullptr;
  NewVideoManager* surface = nullptr;
  int ends = 0, firstFrames = 0, errors = 0;
};

TEST_F(NewVideoManagerTest, ASecondRequestPlaysTheStoredFileWithoutNetwork) {
  std::string url = server.Url("/clips%2Fintro.mp4?v=1");
  Fetch(url);
  EXPECT_EQ(server.Requests(), 1);
  std::string path = (Cache() / "intro.mp4").string();
  EXPECT_EQ(ReadFile(path), clip);
  EXPECT_EQ(surface->m_strFileName, "file://" + path);
  ASSERT_TRUE(rt.StepUntil([&] { return ends == 1; }));
  EXPECT_TRUE(image->HasTexture());

  log.Clear();
  // The blanks and the line break around the address must be trimmed, or the stored file would not
  // be found and a second request would be sent.
  Fetch("  " + url + " \n");
  EXPECT_EQ(server.Requests(), 1);
  int asked = IndexOf("Download and streaming " + server.Url("/clips%2Fintro.mp4?v=***"));
  // An assert and not an expectation, because the next search starts at this index and -1 is no
  // valid line.
  ASSERT_GE(asked, 0);
  EXPECT_GT(IndexOf("load path we", asked), asked);
  EXPECT_EQ(surface->m_strFileName, "file://" + path);
  // Only the file and no temporary left-overs are in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Cache()), fs::directory_iterator()), 1);
}

TEST_F(NewVideoManagerTest, UrlsDifferingOnlyInTheQueryShareOneFileAndLogsMaskTheQuery) {
  Fetch(server.Url("/clips%2Fintro.mp4?v=1&token=secreto"));
  Fetch(server.Url("/clips%2Fintro.mp4?v=2&token=otro"));
  EXPECT_EQ(server.Requests(), 1);
  // Written once for two fetches: the line belongs to the one answered from the stored file.
  EXPECT_EQ(log.Count("load path we"), 1);
  EXPECT_FALSE(log.Contains("secreto"));
  EXPECT_FALSE(log.Contains("otro"));
  // The mask applies to the log only; the server gets the query whole. It is still the first
  // address, since the second never went out.
  EXPECT_EQ(server.LastTarget(), "/clips%2Fintro.mp4?v=1&token=secreto");
}

TEST_F(NewVideoManagerTest, AFailedDownloadIsNotStoredAndTheNextRequestTriesAgain) {
  std::string url = server.Url("/clips%2Fintro.mp4?v=1");
  server.SetMode("/clips/intro.mp4", CountingServer::Mode::Fail404);
  Fetch(url);
  EXPECT_TRUE(log.Contains("404"));
  EXPECT_EQ(surface->m_strFileName, url);                  // streamed directly
  EXPECT_FALSE(fs::exists(Cache()));                       // no folder before a success
  ASSERT_TRUE(rt.StepUntil([&] { return errors == 1; }));  // the stream fails as well

  server.SetMode("/clips/intro.mp4", CountingServer::Mode::Serve);
  // Streaming the URL may have asked the server too, so the new download is counted from here and
  // not from zero.
  int before = server.Requests("/clips/intro.mp4");
  Fetch(url);
  EXPECT_EQ(server.Requests("/clips/intro.mp4"), before + 1);
  EXPECT_EQ(ReadFile((Cache() / "intro.mp4").string()), clip);
}

TEST_F(NewVideoManagerTest, ABodyCutOffMidTransferLeavesNoCachedFile) {
  server.Set("/clips/cut.mp4", clip, CountingServer::Mode::CutOff);
  std::string url = server.Url("/clips%2Fcut.mp4?v=1");
  Fetch(url);
  EXPECT_EQ(surface->m_strFileName, url);
  EXPECT_FALSE(fs::exists(Cache() / "cut.mp4"));
  EXPECT_FALSE(fs::exists(Cache()));
}

TEST_F(NewVideoManagerTest, UrlsWithoutARuleANameAreStreamedDirectly) {
  // Each target breaks the naming rule in its own way: no encoded slash and no query, a query
  // other than v, a plain slash instead of %2F, a name that would mean the parent folder, and an
  // empty name.
  for (std::string target : {"/clips/intro.mp4", "/clips%2Fintro.mp4?Format=1", "/clips/intro.mp4?v=1",
                             "/clips%2F..?v=1", "/clips%2F?v=1"}) {
    std::string url = server.Url(target);
    log.Clear();
    Fetch(url);
    EXPECT_EQ(surface->m_strFileName, url) << target;
    EXPECT_TRUE(log.Contains("No cache name for this address")) << target;
    EXPECT_FALSE(log.Contains("load path we"));
  }
  surface->Stop();
  EXPECT_FALSE(fs::exists(Cache()));
  EXPECT_FALSE(fs::exists(data.parent_path() / "clips"));
}

TEST_F(NewVideoManagerTest, SwitchingTheSurfaceOffAbandonsTheFetch) {
  server.Set("/clips/slow.mp4", clip, CountingServer::Mode::Stall);
  surface->DownloadStreamingVideoAndLoad2(server.Url("/clips%2Fslow.mp4?v=1"));
  // Waits until the server has the request, so that the surface is switched off during a transfer
  // and not before one began.
  ASSERT_TRUE(rt.StepUntil([&] { return server.Requests("/clips/slow.mp4") == 1; }));
  surface->object().SetActive(false);
  server.Set("/clips/slow.mp4", clip);  // even a late answer must not be used
  rt.Step(30);
  EXPECT_FALSE(log.Contains("Is done and playing "));
  // The transfer wrote its first byte; once cancelled it takes its temporary file and folder along.
  EXPECT_TRUE(rt.StepUntil([&] { return !fs::exists(Cache()); }));
  EXPECT_FALSE(log.Contains("Is done and playing "));
}

TEST_F(NewVideoManagerTest, RuleBAlwaysDownloadsAndStoresUnderTheLastSegment) {
  std::string url = server.Url("/clips/intro.mp4?v=1");
  surface->DownloadStreamingVideoAndLoad(url);
  ASSERT_TRUE(rt.StepUntil([&] { return log.Count("Is done and playing ") == 1; }));
  surface->DownloadStreamingVideoAndLoad(url);
  ASSERT_TRUE(rt.StepUntil([&] { return log.Count("Is done and playing ") == 2; }));
  EXPECT_EQ(server.Requests("/clips/intro.mp4"), 2);
  EXPECT_EQ(log.Count("DownloadStreamingVideo : " + server.Url("/clips/intro.mp4?v=***")), 2);
  // This rule takes all that follows the last plain slash, query included and nothing decoded. The
  // other rule would store the same clip as intro.mp4.
  EXPECT_EQ(ReadFile((Cache() / "intro.mp4?v=1").string()), clip);
  EXPECT_EQ(surface->m_strFileName, "file://" + (Cache() / "intro.mp4?v=1").string());
}

TEST_F(NewVideoManagerTest, RuleCCopiesAPackagedVideoOnce) {
  const fs::path assets = Assets::Root();
  // The root is static and outlasts this test, so the old one is put back at the end.
  Assets::SetRoot(fs::path(TestClip()).parent_path());
  surface->CopyStreamingAssetVideoAndLoad(" one_second.mp4 ");
  ASSERT_TRUE(rt.StepUntil([&] { return log.Count("Is done and playing ") == 1; }));
  EXPECT_EQ(ReadFile((data / "one_second.mp4").string()), clip);
  surface->CopyStreamingAssetVideoAndLoad("one_second.mp4");
  // One step is enough the second time, because the copy is already there; the single copy line in
  // the log below confirms it.
  rt.Step();
  EXPECT_EQ(log.Count("Is done and playing "), 2);
  EXPECT_EQ(log.Count("CopyStreamingAssetVideoAndLoad : "), 1);
  // Names that would leave the packaged folder once decoded are refused or read literally.
  std::ofstream(data / "secret.mp4") << "not a packaged file";
  // The first name climbs out as it stands, the other two only if %2F or %2E were decoded. None of
  // them may play, so the count stays at 2.
  for (const char* name : {"../one_second.mp4", "..%2F..%2Fsecret.mp4", "%2E%2E%2Fone_second.mp4"})
    surface->CopyStreamingAssetVideoAndLoad(name);
  rt.Step(10);
  EXPECT_EQ(log.Count("Is done and playing "), 2);
  EXPECT_FALSE(fs::exists(data / "..%2F..%2Fsecret.mp4"));
  Assets::SetRoot(assets);
}

// A folder or FIFO where a stored copy should be never reaches the player (a FIFO would hang it or
// the app): it goes, and the video is fetched or copied afresh, by each of the three rules.
TEST_F(NewVideoManagerTest, AFolderOrFifoUnderAStoredCopysNameIsReplacedByAFreshCopy) {
  const fs::path assets = Assets::Root();
  Assets::SetRoot(fs::path(TestClip()).parent_path());
  const std::string url = server.Url("/clips%2Fintro.mp4?v=1");
  // One address gives two names: rule A decodes it and drops the query, rule B keeps it whole. The
  // file member is where each rule looks for its copy, and so where the obstacle is put.
  struct Rule {
    const char* name;
    fs::path file;
    std::function<void()> start;
  } rules[] = {
      {"A", Cache() / "intro.mp4", [&] { surface->DownloadStreamingVideoAndLoad2(url); }},
      {"B", Cache() / "clips%2Fintro.mp4?v=1", [&] { surface->DownloadStreamingVideoAndLoad(url); }},
      {"C", data / "one_second.mp4", [&] { surface->CopyStreamingAssetVideoAndLoad("one_second.mp4"); }},
  };
  for (auto& rule : rules) {
    for (bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(rule.name) + (fifo ? " FIFO" : " folder"));
      // The obstacles of rules A and B lie inside the cache folder, which may not exist yet. The
      // folder obstacle gets an inner folder, so removing an empty directory would not be enough.
      fs::create_directories(Cache());
      if (fifo)
        ASSERT_EQ(::mkfifo(rule.file.c_str(), 0644), 0);
      else
        fs::create_directories(rule.file / "inner");
      int before = log.Count("Is done and playing ");
      rule.start();
      ASSERT_TRUE(rt.StepUntil([&] { return log.Count("Is done and playing ") > before; }));
      EXPECT_EQ(surface->m_strFileName, "file://" + rule.file.string());
      EXPECT_TRUE(fs::is_regular_file(rule.file));
      // Compared inside EXPECT_TRUE so that a mismatch does not print the whole video.
      EXPECT_TRUE(ReadFile(rule.file.string()) == clip);
      // Frees the name for the next round: mkfifo fails on an existing path, and a finished copy
      // would be used again.
      fs::remove(rule.file);
    }
  }
  Assets::SetRoot(assets);
}

TEST_F(NewVideoManagerTest, TheFirstFrameHookIsOnlyForInstructionVideos) {
  std::string url = server.Url("/clips%2Fintro.mp4?v=1");
  surface->DownloadStreamGame(url);
  ASSERT_TRUE(rt.StepUntil([&] { return ends == 1; }));
  EXPECT_EQ(surface->typevideocall, "game");
  EXPECT_EQ(firstFrames, 0);
  // The first frame of a game video is noticed and logged, but the hook stays silent; the same
  // address then raises it once as an instruction video.
  EXPECT_EQ(log.Count("FrameReady First Ready: 1"), 1);
  EXPECT_TRUE(image->HasTexture());

  surface->DownloadStream(url);
  ASSERT_TRUE(rt.StepUntil([&] { return ends == 2; }));
  EXPECT_EQ(surface->typevideocall, "instruction");
  EXPECT_EQ(firstFrames, 1);

  // A video of one frame never reaches frame 1.
  surface->Load("file://" + TestClip("one_frame.mp4"));
  ASSERT_TRUE(rt.StepUntil([&] { return ends == 3; }));
  EXPECT_EQ(firstFrames, 1);
}

TEST_F(NewVideoManagerTest, SetLoadAnnouncesWithoutPlayingAndUnLoadKeepsTheAddress) {
  int announced = 0;
  auto sub = surface->OnVideoFirstFrameReady.Subscribe([&] {
    ++announced;
    EXPECT_TRUE(image->Pixels().empty());  // before anything is decoded
  });
  std::string address = "file://" + TestClip();
  surface->SetLoad(address);
  // Checked before the runtime takes a step: the announcement comes from within SetLoad itself.
  EXPECT_EQ(announced, 1);
  rt.Step(20);
  EXPECT_NE(surface->videoplayer->State(), VideoState::Playing);
  EXPECT_EQ(ends, 0);

  surface->Play();
  ASSERT_TRUE(rt.StepUntil([&] { return surface->videoplayer->State() == VideoState::Playing; }));
  surface->UnLoad();
  EXPECT_EQ(surface->m_strFileName, address);
  EXPECT_EQ(surface->videoplayer->Source(), address);
  // No new Load in between: the address kept by UnLoad is enough to play to the end.
  surface->Play();
  ASSERT_TRUE(rt.StepUntil([&] { return ends == 1; }));
}

TEST_F(NewVideoManagerTest, AfterADisableAndEnableTheEndNoLongerReachesTheHook) {
  surface->Load("file://" + TestClip());
  ASSERT_TRUE(rt.StepUntil([&] { return ends == 1; }));
  surface->SetEnabled(false);
  surface->SetEnabled(true);
  rt.Step();
  surface->Load("file://" + TestClip());
  // Waits on the player's own state, since the ends counter is expected to stay at 1 and could not
  // signal the second end. The five steps after it leave time for a late hook.
  ASSERT_TRUE(rt.StepUntil([&] { return surface->videoplayer->State() == VideoState::End; }));
  rt.Step(5);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(log.Count("Se acavbo"), 1);
}

class StalledStoreTest : public VideoFixture {
 protected:
  // Static because it runs to build the base class, before this object exists. Under these limits
  // a transfer slower than 1000 bytes per second for one second is given up, which keeps the stall
  // test short.
  static CurlHttpOptions ShortLimit() {
    CurlHttpOptions o;
    o.lowSpeedLimitBytes = 1000;
    o.lowSpeedTimeSeconds = 1;
    return o;
  }
  StalledStoreTest() : VideoFixture(ShortLimit()) {}
  TestRuntime rt;
};

TEST_F(StalledStoreTest, AStallEndsByTimeOutAndStreamsTheUrl) {
  server.Set("/clips/stall.mp4", clip, CountingServer::Mode::Stall);
  auto* surface = rt.Create("Surface")->AddComponent<NewVideoManager>();
  rt.Step();
  std::string url = server.Url("/clips%2Fstall.mp4?v=1");
  surface->DownloadOnlyStreamingVideo(url);
  // The surface takes the plain URL only after the stalled transfer has been given up, so this
  // wait covers the time-out.
  ASSERT_TRUE(rt.StepUntil([&] { return surface->m_strFileName == url; }, 15));
  EXPECT_FALSE(fs::exists(Cache()));
  EXPECT_NE(surface->videoplayer->State(), VideoState::Playing);  // prepared only
}
}  // namespace
