/*
 * Runs the camera service on images, a folder and a clip written to a scratch folder, and on a
 * device path expected to be missing, so no webcam is needed. A test makes a service from a path,
 * opens a capture from it and calls Play, after which frames arrive from a grab thread. Nothing is
 * ready at once, so the checks poll through `WaitFor` and tell sources apart by frame width or
 * pixel colour, and new frames from old by serial.
 */
#include "platform/camera/ffmpeg/ffmpeg_camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <thread>

#include "engine/log.h"
#include "engine/main_queue.h"

namespace fs = std::filesystem;

namespace {

// Polls `pred` every 2 ms. It is tested before the deadline, so it runs at least once even with
// `seconds` at 0. A timeout returns false rather than failing the test, so the caller must assert
// on the result.
bool WaitFor(const std::function<bool()>& pred, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Gives each test its own scratch folder. The process id and test name in the path keep tests run
// in parallel processes from overwriting each other's files.
class CameraFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qb_camera_" + std::to_string(::getpid()) + "_" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  // Runs after the test body has returned, so services and captures local to it are already
  // destroyed when their files go.
  void TearDown() override { fs::remove_all(dir); }

  // A BGR image whose top-left pixel is (b, g, r).
  std::string WriteImage(const std::string& name, int w, int h, cv::Scalar bgr) {
    // cv::Mat takes rows before columns, hence height first.
    cv::Mat m(h, w, CV_8UC3, bgr);
    auto path = (dir / name).string();
    // EXPECT, not ASSERT: a fatal assertion returns void, which a function returning a string
    // cannot do.
    EXPECT_TRUE(cv::imwrite(path, m));
    return path;
  }
  fs::path dir;
};

// Reads one pixel from a single `LatestFrame` result, so the null check and the read concern the
// same frame. The fallback 0 looks like a red level of 0 to callers that mask the low byte; the
// failed EXPECT is what keeps a missing frame from passing as black.
uint32_t TopLeft(ICameraCapture& c) {
  CameraFrame f = c.LatestFrame();
  EXPECT_TRUE(f.pixels);
  return f.pixels && !f.pixels->empty() ? (*f.pixels)[0] : 0;
}

}  // namespace

TEST_F(CameraFiles, ImagePlaysAsTheCameraInRgbaOrder) {
  auto path = WriteImage("card.png", 320, 240, cv::Scalar(30, 20, 10));  // b, g, r
  std::string error;
  auto service = MakeCameraService(path, &error);
  ASSERT_TRUE(service) << error;
  auto cam = service->OpenDefault(640, 480);
  EXPECT_FALSE(cam->IsPlaying());
  EXPECT_EQ(cam->CurrentWidth(), 0);  // nothing before the first frame
  EXPECT_FALSE(cam->LatestFrame().pixels);

  cam->Play();
  ASSERT_TRUE(WaitFor([&] { return cam->CurrentWidth() == 320; }));
  EXPECT_EQ(cam->CurrentHeight(), 240);
  EXPECT_EQ(cam->DeviceName(), "card.png");
  EXPECT_EQ(cam->RotationAngle(), 0);
  EXPECT_FALSE(cam->VerticallyMirrored());
  CameraFrame frame = cam->LatestFrame();
  ASSERT_TRUE(frame.pixels);
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 240);
  ASSERT_EQ(frame.pixels->size(), 320u * 240u);
  // Written as b 30, g 20, r 10, so three different values expose any swapped channel.
  EXPECT_EQ((*frame.pixels)[0], PackRgba(10, 20, 30, 255));
  // A still image keeps arriving like a live camera; a frame held on to stays as it was.
  const Pixels held = *frame.pixels;
  std::vector<uint64_t> serials{frame.serial};
  for (int i = 0; i < 8; ++i) {
    // The second read may already be a later frame than the one that ended the wait. That is fine,
    // as serials need only rise, not be consecutive.
    ASSERT_TRUE(WaitFor([&] { return cam->LatestFrame().serial > serials.back(); }));
    serials.push_back(cam->LatestFrame().serial);
  }
  // At least eight newer frames have come by now, so this fails if the grab thread writes into a
  // buffer a caller still holds.
  EXPECT_EQ(*frame.pixels, held);
  // Stopped and played again, frames go on counting up: a preview never mistakes one for an old one.
  cam->Stop();
  EXPECT_FALSE(cam->IsPlaying());
  cam->Play();
  ASSERT_TRUE(WaitFor([&] { return cam->LatestFrame().serial > serials.back(); }));
  cam->Stop();
}

// Linux only: /proc/self/task has one entry per thread of the process.
int ThreadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] auto& t : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST_F(CameraFiles, GrabbingTakesOneThreadNotAPoolOfThem) {
  auto path = WriteImage("table.png", 640, 480, cv::Scalar(90, 120, 150));
  std::string error;
  auto service = MakeCameraService(path, &error);
  ASSERT_TRUE(service) << error;
  auto cam = service->OpenDefault(640, 480);
  // Counted after the capture is opened but before Play, so only threads that playing adds show up
  // in the difference.
  const int before = ThreadsOfThisProcess();
  cam->Play();
  uint64_t seen = 0;
  // Ten frames go through first, giving a worker pool that starts on first use time to appear in
  // the count.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(WaitFor([&] { return cam->LatestFrame().serial > seen; }));
    seen = cam->LatestFrame().serial;
  }
  // The grab thread converts every frame itself: one thread more, not one per core.
  EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
  // Each new frame wakes the main loop, which may be asleep on a still screen.
  MainQueue::Clear();
  // The queue was emptied just above, so an entry found here was posted while the camera was
  // playing.
  EXPECT_TRUE(WaitFor([] { return !MainQueue::Empty(); }));
  cam->Stop();
}

TEST_F(CameraFiles, ShowFileSwitchesOpenAndLaterCaptures) {
  auto first = WriteImage("a.png", 200, 150, cv::Scalar(0, 0, 255));
  auto second = WriteImage("b.jpg", 400, 300, cv::Scalar(255, 0, 0));
  std::string error;
  auto service = MakeCameraService(first, &error);
  ASSERT_TRUE(service) << error;
  auto open = service->OpenDefault(512, 512);
  open->Play();
  ASSERT_TRUE(WaitFor([&] { return open->CurrentWidth() == 200; }));

  ASSERT_TRUE(service->ShowFile(second, &error)) << error;
  // The capture was opened on the 200-pixel-wide image and is not reopened; width 400 shows that
  // it moved to the new file by itself.
  ASSERT_TRUE(WaitFor([&] { return open->CurrentWidth() == 400; }));
  EXPECT_EQ(open->DeviceName(), "b.jpg");
  uint32_t px = TopLeft(*open);
  EXPECT_LT(px & 0xff, 10u);           // red channel
  EXPECT_GT((px >> 16) & 0xff, 245u);  // blue channel (JPEG is lossy)

  auto later = service->OpenDefault(512, 512);
  later->Play();
  EXPECT_TRUE(WaitFor([&] { return later->CurrentWidth() == 400; }));
}

TEST_F(CameraFiles, RefusedFilesChangeNothing) {
  auto good = WriteImage("good.png", 160, 120, cv::Scalar(1, 2, 3));
  std::ofstream(dir / "broken.png") << "not an image";
  fs::create_directories(dir / "empty");
  std::string error;
  auto service = MakeCameraService(good, &error);
  ASSERT_TRUE(service);
  // In order: a path that does not exist, a file that is no image, a folder without images, and a
  // device path, which is not a file to show.
  for (std::string bad : {(dir / "missing.png").string(), (dir / "broken.png").string(), (dir / "empty").string(),
                          std::string("/dev/video0")}) {
    // Cleared each round, so a message left by the previous path cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(service->ShowFile(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  auto* cv = dynamic_cast<FfmpegCameraService*>(service.get());
  ASSERT_TRUE(cv);
  // After four refusals the source is still the one the service was made with.
  EXPECT_EQ(cv->Source().path, good);
  EXPECT_FALSE(MakeCameraService((dir / "missing.png").string(), &error));
}

TEST_F(CameraFiles, FolderAndVideoLoop) {
  fs::create_directories(dir / "frames");
  WriteImage("frames/01.png", 120, 100, cv::Scalar(0, 0, 0));
  WriteImage("frames/02.png", 120, 100, cv::Scalar(255, 255, 255));
  std::string error;
  auto service = MakeCameraService((dir / "frames").string(), &error);
  ASSERT_TRUE(service) << error;
  auto cam = service->OpenDefault(0, 0);
  cam->Play();
  // One image a second, in name order, then round again.
  ASSERT_TRUE(WaitFor([&] { return cam->CurrentWidth() == 120 && (TopLeft(*cam) & 0xff) == 0; }));
  EXPECT_TRUE(WaitFor([&] { return (TopLeft(*cam) & 0xff) == 255; }));
  // Black, white, then black again: only the second black proves the folder starts over after its
  // last image.
  EXPECT_TRUE(WaitFor([&] { return (TopLeft(*cam) & 0xff) == 0; }));

  // A short video: 5 frames at 25 fps, grey levels rising; it must wrap round to the start.
  auto video = (dir / "clip.avi").string();
  {
    cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, cv::Size(160, 120));
    // Skips only the video half; the folder checks above have already run.
    if (!writer.isOpened()) GTEST_SKIP() << "no video writer in this OpenCV build";
    // Grey levels are 40, 80, 120, 160 and 200. Only the last frame is above 180 and only the
    // first below 60, with room for lossy compression, so seeing one after the other below means
    // the clip wrapped round.
    for (int i = 0; i < 5; ++i) writer.write(cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(40 + 40 * i)));
  }
  ASSERT_TRUE(service->ShowFile(video, &error)) << error;
  ASSERT_TRUE(WaitFor([&] { return cam->CurrentWidth() == 160; }));
  EXPECT_TRUE(WaitFor([&] { return (TopLeft(*cam) & 0xff) > 180; }));
  EXPECT_TRUE(WaitFor([&] { return (TopLeft(*cam) & 0xff) < 60; }));
}

TEST(CameraDevice, MissingDeviceNeverDeliversSaysSoOnceAndStopsPromptly) {
  LogCapture log;
  CameraSource source;
  std::string error;
  // Parsing accepts a device path without opening it; the missing device shows only after Play.
  ASSERT_TRUE(ParseCameraSource("/dev/video97", &source, &error));
  EXPECT_EQ(source.kind, CameraSource::Kind::Device);
  FfmpegCameraService service(source);
  auto cam = service.OpenDefault(640, 480);
  EXPECT_FALSE(cam->NoDevice()) << "not asked yet";
  cam->Play();
  EXPECT_TRUE(WaitFor([&] { return cam->NoDevice(); }));
  EXPECT_EQ(cam->CurrentWidth(), 0);
  // A second screen's capture of the same missing device adds no second warning.
  auto other = service.OpenDefault(640, 480);
  other->Play();
  EXPECT_TRUE(WaitFor([&] { return other->NoDevice(); }));
  EXPECT_EQ(log.Count("Camera: no camera device /dev/video97"), 1);
  other->Stop();
  // The time covers both Stop and the destructor's join, so a grab thread that slept on for a
  // second between attempts would fail here.
  auto start = std::chrono::steady_clock::now();
  cam->Stop();
  cam.reset();  // joins the grab thread
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(CameraDevice, ParsesDeviceSpecs) {
  CameraSource s;
  std::string error;
  // An empty spec selects device 0.
  ASSERT_TRUE(ParseCameraSource("", &s, &error));
  EXPECT_EQ(s.kind, CameraSource::Kind::Device);
  EXPECT_EQ(s.Name(), "Camera 0");
  ASSERT_TRUE(ParseCameraSource("2", &s, &error));
  EXPECT_EQ(s.deviceIndex, 2);
  EXPECT_EQ(s.Name(), "Camera 2");
  // 99999999999 is all digits but does not fit a 32-bit int.
  EXPECT_FALSE(ParseCameraSource("99999999999", &s, &error)) << "a number too big for a webcam index";
  EXPECT_FALSE(ParseCameraSource("/no/such/file.png", &s, &error));
  EXPECT_NE(error.find("/no/such/file.png"), std::string::npos);
}
