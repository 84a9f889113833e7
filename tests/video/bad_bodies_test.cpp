// Replies that are not the video are never kept under its name, and the screen says so.
#include "platform/http/range_store.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "video/fetch_into_cache.h"
#include "video/media_player.h"
#include "video/new_video_manager.h"
#include "video/video_container.h"
#include "video/video_fixture.h"
#include "video/video_player_manager.h"

namespace {
// Only adds the blank line between head and body. A length, where one is wanted, has to be written
// in the head.
std::string Reply(const std::string& head, const std::string& body) { return head + "\r\n\r\n" + body; }

class BadBodiesTest : public VideoFixture {
 protected:
  BadBodiesTest() {
    Object* o = rt.Create("Screen");
    Object* surface = o->AddChild("Surface");
    player = surface->AddComponent<MediaPlayer>();
    player->target = surface->AddComponent<Image>();
    status = surface->AddChild("Status")->AddComponent<Label>();
    player->statusLabel = status;
    error = o->AddChild("Error");
    detail = error->AddChild("Detail")->AddComponent<Label>();
    // Starts hidden, so the tests can take an active panel as the sign that an error was shown.
    error->SetActive(false);
    screen = o->AddComponent<VideoPlayerManager>();
    screen->ctrl_videoplayer = player;
    screen->errorPanel = error;
    screen->errorDetail = detail;
    // This link is what takes a player error to the screen; without it the panel would stay
    // hidden.
    player->OnVideoError.AddListener([this] { screen->ShowVideoError(); });
    // The first frame comes after all links between player, labels and screen are set.
    rt.Step();
    server.Set("/clips/intro.mp4", clip);
  }
  QRCodeData Challenge(const std::string& url) {
    QRCodeData c;
    c.id = "QVSITU0007";
    c.url = url;
    c.timer = 60;
    return c;
  }
  // A cache folder that does not exist counts as empty. Every entry is listed, so a leftover
  // partial file would also show up. The order is not sorted, which is enough for lists of at most
  // one file.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> out;
    if (!fs::exists(Cache())) return out;
    for (auto& e : fs::directory_iterator(Cache())) out.push_back(e.path().filename().string());
    return out;
  }
  TestRuntime rt;
  MediaPlayer* player = nullptr;
  Label* status = nullptr;
  Object* error = nullptr;
  Label* detail = nullptr;
  VideoPlayerManager* screen = nullptr;
};

TEST_F(BadBodiesTest, APortalPageAnEmptyBodyAndAHalfBodyAreNotCachedAndAHealthyStorePlaysAfter) {
  // The two HTTP/1.0 replies give no length and a proper video type, so the connection just
  // closing looks like a normal end. Only the received bytes can show that the video is cut or is
  // a web page.
  struct Case {
    const char* name;
    std::string reply;
  } cases[] = {
      {"captive portal", Reply("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 44",
                               "<html><body>Inicia sesión</body></html>")},
      {"empty body", Reply("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 0", "")},
      {"close-delimited half body",
       Reply("HTTP/1.0 200 OK\r\nContent-Type: video/mp4", clip.substr(0, clip.size() / 2))},
      {"portal page sent as a video",
       Reply("HTTP/1.0 200 OK\r\nContent-Type: video/mp4", "<!doctype html><p>Wi-Fi</p>")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer bad(c.reply);
    screen->SetVideoDownloadAndPlay(Challenge(bad.Url("/clips/intro.mp4?v=1")));
    // Starting a video hides the panel of the case before, as checked further down, so this wait
    // can only end on a new error.
    ASSERT_TRUE(rt.StepUntil([&] { return error->activeSelf(); }));
    EXPECT_EQ(player->StateName(), "ERROR");
    EXPECT_EQ(detail->text, "El servidor no ha enviado un vídeo válido.");
    EXPECT_TRUE(CacheFiles().empty());
    // A bad reply is not asked for again automatically.
    EXPECT_EQ(bad.Requests(), 1);
  }
  // The same name from a healthy store: downloaded, stored and played.
  screen->SetVideoDownloadAndPlay(Challenge(server.Url("/clips/intro.mp4?v=1")));
  EXPECT_FALSE(error->activeSelf());
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
  // The stored name is the last part of the address with its query, so "?v=1" belongs to the file
  // name.
  EXPECT_EQ(ReadFile((Cache() / "intro.mp4?v=1").string()), clip);
  EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"intro.mp4?v=1"}));
}

TEST_F(BadBodiesTest, AStoredCopyThatIsNotAVideoIsRemovedAndFetchedAgain) {
  fs::create_directories(Cache());
  // A web page, an empty file and half a video, each put where the stored copy belongs.
  for (const std::string& junk : {std::string("<html>portal</html>"), std::string(), clip.substr(0, clip.size() / 2)}) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // player opens it.
    std::ofstream(Cache() / "intro.mp4?v=1", std::ios::binary) << junk;
    int before = server.Requests("/clips/intro.mp4");
    player->DownloadAndLoad(server.Url("/clips/intro.mp4?v=1"));
    ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
    // Exactly one new request: the junk was not played, and the replacement was fetched once.
    // Requests are counted by path without the query.
    EXPECT_EQ(server.Requests("/clips/intro.mp4"), before + 1);
    EXPECT_EQ(ReadFile((Cache() / "intro.mp4?v=1").string()), clip);
    EXPECT_TRUE(log.Contains("Stored video removed"));
    // Ends this playback before the next round writes over the file.
    player->Stop();
  }
  // A whole stored copy is played with no request at all.
  int before = server.Requests();
  player->DownloadAndLoad(server.Url("/clips/intro.mp4?v=1"));
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
  EXPECT_EQ(server.Requests(), before);
}

TEST_F(BadBodiesTest, AFailedDownloadIsShownWithRetryAndRetryPlaysIt) {
  server.SetMode("/clips/intro.mp4", CountingServer::Mode::Fail404);
  screen->SetVideoDownloadAndPlay(Challenge(server.Url("/clips/intro.mp4?v=1")));
  ASSERT_TRUE(rt.StepUntil([&] { return error->activeSelf(); }));
  // A failed request gets the connection message, not the one for a reply that is no valid video.
  EXPECT_EQ(detail->text, "Revisa la conexión a internet.");
  EXPECT_EQ(player->GetCurrentState(), VideoState::Error);
  EXPECT_FALSE(status->object().activeSelf());
  EXPECT_EQ(screen->codeQR.timer, 60) << "the challenge stays for the timer and die";

  server.SetMode("/clips/intro.mp4", CountingServer::Mode::Serve);
  // RetryVideo takes no address. It works from the challenge the screen has kept, which is why
  // that has to outlast the error.
  screen->RetryVideo();
  EXPECT_FALSE(error->activeSelf());
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
  EXPECT_EQ(player->ErrorText(), "");
}

TEST_F(BadBodiesTest, ADownloadShowsItsProgressOnTheVideo) {
  server.Set("/clips/slow.mp4", clip, CountingServer::Mode::Stall);
  player->DownloadAndLoad(server.Url("/clips/slow.mp4?v=1"));
  // The stalling store sends one byte of the announced length and then nothing.
  ASSERT_TRUE(rt.StepUntil([&] { return status->object().activeSelf(); }));
  // One byte of the whole clip rounds down to 0 %, and the label appears although nothing more
  // arrives.
  EXPECT_EQ(status->text, "Descargando… 0 %");
  player->Load("file://" + TestClip());  // another video wins: the download stops
  rt.Step();
  EXPECT_FALSE(status->object().activeSelf());
}

TEST(VideoContainer, RecognisesWholeVideosOnly) {
  // The whole clip is the base for the cut and lengthened cases below.
  std::string mp4 = ReadFile(TestClip());
  // EBML header with no children, then a segment of four bytes.
  std::string webm = std::string("\x1A\x45\xDF\xA3\x80\x18\x53\x80\x67\x84", 10) + "abcd";
  // One byte too few and one too many both fail, so the sizes inside the file must add up to its
  // exact length. "ftyp only" adds up but holds no video. Its text is given with a length because
  // it contains zero bytes, and it is split after the hex escape because the following f would be
  // read as another hex digit.
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
  } cases[] = {
      {"mp4", mp4, true},
      {"mp4 cut in half", mp4.substr(0, mp4.size() / 2), false},
      {"mp4 cut by one byte", mp4.substr(0, mp4.size() - 1), false},
      {"mp4 with a byte too many", mp4 + "x", false},
      {"webm", webm, true},
      {"webm cut", webm.substr(0, webm.size() - 1), false},
      {"web page", "<!DOCTYPE html><html></html>", false},
      {"empty", "", false},
      {"ftyp only",
       std::string("\0\0\0\x10"
                   "ftypisom\0\0\0\0",
                   16),
       false},
  };
  fs::path file = fs::temp_directory_path() / ("qb_container_" + std::to_string(::getpid()));
  for (auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    // An empty answer means no problem was found; otherwise the text says what is wrong and is
    // printed when the check fails.
    EXPECT_EQ(VideoFileProblem(file.string()).empty(), c.whole) << c.name << ": " << VideoFileProblem(file.string());
  }
  fs::remove(file);
  // The type is compared without regard to case or to parameters such as the charset. A reply with
  // no type passes here, so its bytes have to decide.
  EXPECT_FALSE(VideoTypeProblem("text/html; charset=UTF-8").empty());
  EXPECT_FALSE(VideoTypeProblem("Text/HTML").empty());
  EXPECT_TRUE(VideoTypeProblem("video/mp4").empty());
  EXPECT_TRUE(VideoTypeProblem("").empty());
}
}  // namespace
