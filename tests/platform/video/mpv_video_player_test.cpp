/*
 * Plays short clips with MpvVideoPlayer and checks the callbacks it raises and the states it
 * passes through. A test sets a source, calls Play or Prepare, which return before the outcome is
 * known, and waits in DrainUntil until the Recorder has seen enough. Only then does it look at
 * states, frames and errors. The main queue is shared by the whole process, so it is cleared
 * around the tests to keep leftovers of one out of the next.
 */
#include "platform/video/mpv/mpv_video_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/main_queue.h"
#include "platform/http/counting_server.h"
#include "platform/http/tls_server.h"

namespace fs = std::filesystem;

namespace {
std::string Data(const std::string& name) { return std::string(QB_SOURCE_DIR) + "/tests/platform/video/data/" + name; }

struct Recorder {
  std::vector<std::int64_t> frames;
  int ends = 0;
  int prepared = 0;
  std::vector<std::string> errors;
  // The callbacks hold this Recorder's address, so they go on writing to it after it is emptied in
  // place with rec = {}. A copy would not receive anything.
  void Attach(IVideoPlayer& p) {
    p.onFrameReady = [this](std::int64_t i) { frames.push_back(i); };
    p.onEndReached = [this] { ++ends; };
    p.onPrepared = [this] { ++prepared; };
    p.onError = [this](const std::string& e) { errors.push_back(e); };
  }
};

class MpvPlayerTest : public testing::Test {
 protected:
  // mpv's "null" audio output plays to no device, so these tests run on machines without sound.
  MpvPlayerTest() : player(MpvOptions{"null", 8.0}) {
    MainQueue::Clear();
    rec.Attach(player);
  }
  ~MpvPlayerTest() override { MainQueue::Clear(); }
  MpvVideoPlayer player;
  Recorder rec;
};

// Linux lists one entry per thread in this folder, so the count shows whether the player has
// started any.
int Threads() {
  int n = 0;
  for ([[maybe_unused]] auto& t : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(MpvPlayer, IsSetUpOnlyWhenItFirstOpensSomething) {
  // The count is taken before the player exists. Constructing it and setting source and looping
  // must leave it unchanged, and only Prepare may raise it.
  const int before = Threads();
  MpvVideoPlayer idle(MpvOptions{"null", 8.0});
  idle.SetSource("file://" + Data("one_second.mp4"));
  idle.SetLooping(true);
  EXPECT_EQ(Threads(), before) << "a player that has not played yet runs nothing";
  idle.Prepare();
  EXPECT_GT(Threads(), before);
  EXPECT_TRUE(idle.Looping());
  MainQueue::Clear();
}

TEST_F(MpvPlayerTest, PlaysAFileToItsEndIntoRgbaFrames) {
  ASSERT_TRUE(player.Ok());
  player.SetSource("file://" + Data("one_second.mp4"));
  player.Play();
  // Play has only asked for the file to be opened, so the state has not changed yet.
  EXPECT_EQ(player.State(), VideoState::NotReady);
  ASSERT_TRUE(DrainUntil([&] { return rec.ends == 1; }));
  EXPECT_EQ(player.State(), VideoState::End);
  EXPECT_EQ(rec.prepared, 1);
  EXPECT_TRUE(rec.errors.empty());
  ASSERT_GE(rec.frames.size(), 10u);
  // Frame numbers start at 0 and rise by one, with no gaps or repeats.
  for (size_t i = 0; i < rec.frames.size(); ++i) EXPECT_EQ(rec.frames[i], std::int64_t(i));
  const VideoFrame& f = player.Frame();
  EXPECT_EQ(f.width, 160);
  EXPECT_EQ(f.height, 120);
  ASSERT_EQ(f.pixels.size(), 160u * 120u * 4u);
  // The fourth byte of a pixel is its alpha, which must be fully opaque.
  EXPECT_EQ(f.pixels[3], 255);
  bool colourful = false;
  // One pixel whose first two channels differ is enough to rule out a blank or purely grey
  // picture.
  for (size_t i = 0; i < f.pixels.size(); i += 4) colourful |= f.pixels[i] != f.pixels[i + 1];
  EXPECT_TRUE(colourful);
  EXPECT_DOUBLE_EQ(player.PlayedFraction(), 1.0);
}

TEST_F(MpvPlayerTest, ASingleFrameVideoOnlyHasFrameZero) {
  player.SetSource("file://" + Data("one_frame.mp4"));
  player.Play();
  ASSERT_TRUE(DrainUntil([&] { return rec.ends == 1; }));
  EXPECT_EQ(rec.frames, std::vector<std::int64_t>{0});
}

TEST_F(MpvPlayerTest, MissingFilesAndServerErrorsEndInError) {
  CountingServer server;
  for (const std::string& address :
       std::vector<std::string>{"file:///nonexistent/clip.mp4", server.Url("/missing.mp4")}) {
    // Without this reset the error of the first address would end the wait for the second at once.
    rec = {};
    rec.Attach(player);
    player.SetSource(address);
    player.Play();
    ASSERT_TRUE(DrainUntil([&] { return !rec.errors.empty(); })) << address;
    EXPECT_EQ(player.State(), VideoState::Error);
    EXPECT_EQ(rec.ends, 0);
  }
}

TEST_F(MpvPlayerTest, AStreamFromAServerWithAnUntrustedCertificateIsAnErrorAndPlaysWhenTrusted) {
  std::ifstream in(Data("one_second.mp4"), std::ios::binary);
  std::stringstream clip;
  clip << in.rdbuf();
  SelfSignedServer tls(clip.str());
  player.SetSource(tls.Url("/clip.mp4"));
  player.Play();
  ASSERT_TRUE(DrainUntil([&] { return !rec.errors.empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(player.State(), VideoState::Error);
  EXPECT_TRUE(rec.frames.empty());
  EXPECT_EQ(tls.Requests(), 0) << "nothing got past the handshake";
  EXPECT_NE(rec.errors[0].find("certificate"), std::string::npos) << rec.errors[0];

  // The second player is given the server's own certificate as its authority file. Everything else
  // matches the first, so trust alone makes the difference.
  MpvOptions trusting{"null", 8.0};
  trusting.caFile = tls.CertificateFile();
  MpvVideoPlayer trusted(trusting);
  Recorder trustedRec;
  trustedRec.Attach(trusted);
  trusted.SetSource(tls.Url("/clip.mp4"));
  trusted.Play();
  // Waiting for an error as well ends the test promptly on failure instead of after the full 30
  // seconds.
  ASSERT_TRUE(DrainUntil([&] { return trustedRec.ends == 1 || !trustedRec.errors.empty(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(trustedRec.errors.empty()) << trustedRec.errors[0];
  EXPECT_GE(trustedRec.frames.size(), 10u);
}

TEST_F(MpvPlayerTest, LocalPathsAreTakenLiterally) {
  // Cached names hold "%2F" and "?": the file must be found under exactly that name.
  auto dir = fs::temp_directory_path() / ("qb_mpv_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Decoding the name would lead to clip.mp4 in a folder called challenges, and reading the
  // question mark as a query would drop "?v=1". Neither of those exists.
  auto file = dir / "challenges%2Fclip.mp4?v=1";
  fs::copy_file(Data("one_second.mp4"), file, fs::copy_options::overwrite_existing);
  player.SetSource("file://" + file.string());
  player.Play();
  ASSERT_TRUE(DrainUntil([&] { return rec.ends == 1 || !rec.errors.empty(); }));
  EXPECT_TRUE(rec.errors.empty());
  fs::remove_all(dir);
}

TEST_F(MpvPlayerTest, NonSquarePixelsEndUpAtTheDisplaySize) {
  // Frames are drawn from the decoded size on; once mpv reports the display size they follow it.
  std::vector<std::pair<int, int>> sizes;
  // This replaces the Recorder's frame callback, so rec.frames stays empty here while ends are
  // still counted.
  player.onFrameReady = [&](std::int64_t) { sizes.emplace_back(player.Frame().width, player.Frame().height); };
  player.SetSource("file://" + Data("wide_pixels.mp4"));
  player.Play();
  ASSERT_TRUE(DrainUntil([&] { return rec.ends == 1; }));
  ASSERT_GE(sizes.size(), 5u);
  // Both widths are allowed while playing, but the last frame must be 320 wide, twice the 160 of
  // the decoded picture.
  for (auto [w, h] : sizes) EXPECT_TRUE((w == 160 || w == 320) && h == 120) << w << "x" << h;
  EXPECT_EQ(sizes.back(), std::make_pair(320, 120));
  EXPECT_EQ(player.Frame().pixels.size(), 320u * 120u * 4u);
}

TEST_F(MpvPlayerTest, PauseStopAndPlayAgain) {
  player.SetSource("file://" + Data("one_second.mp4"));
  player.Prepare();
  // Prepare alone delivers a first frame and stops at Ready; playing has to be asked for.
  ASSERT_TRUE(DrainUntil([&] { return rec.prepared == 1 && !rec.frames.empty(); }));
  EXPECT_EQ(player.State(), VideoState::Ready);
  player.Play();
  EXPECT_EQ(player.State(), VideoState::Playing);
  player.Pause();
  EXPECT_EQ(player.State(), VideoState::Paused);
  player.Stop();
  EXPECT_EQ(player.State(), VideoState::Stopped);
  EXPECT_EQ(player.Source(), "file://" + Data("one_second.mp4"));
  // A stop is not an end: the next end seen is that of the fresh playback.
  player.Play();
  ASSERT_TRUE(DrainUntil([&] { return rec.ends == 1; }));
  // Stop closed the clip but kept its address, so the second Play prepared it again.
  EXPECT_EQ(rec.prepared, 2);
  EXPECT_EQ(player.State(), VideoState::End);
}

TEST_F(MpvPlayerTest, LoopingRaisesTheEndOncePerPassAndSeeksDoNot) {
  player.SetLooping(true);
  player.SetSource("file://" + Data("one_second.mp4"));
  player.Play();
  // Waits for some frames so that the seeks act on a clip that is already running.
  ASSERT_TRUE(DrainUntil([&] { return rec.frames.size() >= 3; }));
  player.SeekPercent(0);
  // This points before the start of the clip and must not cause an error.
  player.SeekSeconds(-5);
  ASSERT_TRUE(DrainUntil([&] { return rec.ends >= 2; }));
  // At the end of a pass a looping player stays in Playing and does not go to End.
  EXPECT_EQ(player.State(), VideoState::Playing);
  EXPECT_TRUE(rec.errors.empty());
  player.Stop();
}
}  // namespace

TEST(MpvPlayerSound, WithoutASoundDeviceTheEndIsAnEndAndLaterFilesPlaySilent) {
  MainQueue::Clear();
  // Debian's mpv has no OSS output, so this device fails to open as a missing one would.
  MpvVideoPlayer player(MpvOptions{"oss", 8.0});
  Recorder rec;
  rec.Attach(player);
  // The first run meets the failing device and the second shows that the same player still works
  // afterwards. The Recorder is not reset, so ends and frames add up: at least 10 frames after one
  // run, 20 after two.
  for (int run = 1; run <= 2; ++run) {
    player.SetSource("file://" + Data("one_second.mp4"));
    player.Play();
    ASSERT_TRUE(DrainUntil([&] { return rec.ends == run || !rec.errors.empty(); })) << "run " << run;
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(rec.errors.empty()) << rec.errors.front();
    EXPECT_EQ(player.State(), VideoState::End);
    EXPECT_GE(rec.frames.size(), 10u * run) << "the picture plays on";
  }
  MainQueue::Clear();
}
