/*
 * Drives a QRCodeReader by hand, through its Update, against a scripted camera and a decoder whose
 * answers the test sets. The reader has to settle first: five ready frames take it from İnitialize
 * to Paused and fix the decode size. Scan then moves it to Running, and decodes run either inside
 * Update, spaced by an interval, or on a worker thread. Both ways, the result reaches the callback
 * on the main loop, after the decode. The tests check that hand-over, and what Stop, Destroy, a
 * failing decoder and a stale frame do to it.
 */
#include "scanning/reader/qr_code_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/log.h"
#include "scanning/reader/qr_parser.h"
#include "scanning/reader/reader_fixture.h"
#include "support/runtime.h"

namespace {

// A decoder whose answers the test chooses; it records the threads it ran on.
class ScriptedDecoder : public IResult {
 public:
  // Runs on the worker or on the main loop, depending on the options, so the whole body holds the
  // mutex. The call is counted before a scripted failure throws, so failed decodes show up in
  // Calls() too: with failures = 2, the third call is the first to return the answer.
  std::optional<QRResult> Decode(const Pixels* colors, int width, int height) override {
    std::lock_guard lock(mutex);
    ++calls;
    threads.push_back(std::this_thread::get_id());
    lastSize = {width, height};
    lastPixels = colors ? colors->size() : 0;
    lastData = colors ? colors->data() : nullptr;
    if (failures > 0) {
      --failures;
      throw std::runtime_error("sensor glitch");
    }
    return answer;
  }
  // Takes the lock because a worker may be inside Decode while the test polls the count.
  int Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
  // Not recursive: a test that holds it to read the threads must not call Calls(), which locks it
  // again.
  std::mutex mutex;
  // Returned by each Decode that does not throw until the test changes it, so a scan that goes on
  // delivers it repeatedly.
  std::optional<QRResult> answer;
  int failures = 0;
  int calls = 0;
  std::vector<std::thread::id> threads;
  std::pair<int, int> lastSize;
  size_t lastPixels = 0;
  // For comparing addresses only, to tell which frame was decoded; nothing here keeps those pixels
  // alive.
  const uint32_t* lastData = nullptr;
};

// Each test holds its reader in a local, so the reader goes, and joins its worker, before the
// runtime, log and camera below are torn down.
class Reader : public testing::Test {
 protected:
  // A blank 320 x 240 picture is playing before the reader exists, so the frames that follow count
  // as ready. A test that wants another decode size must show its picture before the first Frame.
  std::shared_ptr<QRCodeReader> Make(bool background, std::shared_ptr<IResult> decoder = nullptr) {
    auto o = DeviceCameraOptions::Default();
    o.ScannerBackgroundThread = background;
    cam.capture->Show(CodeFrame("", 320, 240));
    cam.capture->Play();
    return std::make_shared<QRCodeReader>(o, decoder ? decoder : scripted, cam.camera);
  }
  // Steps frames (and the reader) until it has settled into Paused.
  void Settle(QRCodeReader& r) {
    // Five is the exact number of ready frames needed, not a margin. A failed ASSERT below only
    // leaves this helper; the test itself runs on.
    for (int i = 0; i < 5; ++i) Frame(r);
    ASSERT_EQ(r.Status(), ReadStatus::Paused);
  }
  // The engine does not update the reader, so stepping or advancing the runtime alone moves time
  // without a main-loop decode. That lets a test pass the interval first and then choose the
  // Update that decodes.
  void Frame(QRCodeReader& r) {
    rt.Step();
    r.Update();
  }
  // Update runs before pred, so pred sees what this frame delivered. Worker tests need this, as
  // their decode takes real time and no fixed number of frames.
  bool FrameUntil(QRCodeReader& r, const std::function<bool()>& pred) {
    return rt.StepUntil([&] {
      r.Update();
      return pred();
    });
  }

  TestRuntime rt;
  LogCapture log;
  ScriptedDeviceCamera cam;
  std::shared_ptr<ScriptedDecoder> scripted = std::make_shared<ScriptedDecoder>();
};

}  // namespace

TEST_F(Reader, SettlesOnTheFifthReadyFrame) {
  auto r = Make(false);
  int ready = 0, changes = 0;
  auto a = r->OnReady().Subscribe([&](IReader&) { ++ready; });
  auto b = r->StatusChanged().Subscribe([&](IReader& sender) {
    EXPECT_EQ(&sender, r.get());
    ++changes;
  });
  // Frames while the camera is not ready touch nothing; the wait is logged once, not every frame.
  cam.capture->Show(60, 40);
  // The 60 x 40 picture counts as not ready, so these three frames must not count towards the
  // five: if they did, the reader would settle on the second frame of the next loop.
  for (int i = 0; i < 3; ++i) Frame(*r);
  EXPECT_EQ(log.Count("Camera is not ready yet."), 1);
  cam.capture->Show(CodeFrame("", 320, 240));
  for (int i = 0; i < 4; ++i) Frame(*r);
  EXPECT_EQ(r->Status(), ReadStatus::İnitialize);
  EXPECT_EQ(r->Camera()->Width(), 0);
  EXPECT_FALSE(log.Contains("Camera is READY!"));
  // The fifth ready frame brings the size, the status and both events together, each event once.
  Frame(*r);
  EXPECT_TRUE(log.Contains("Camera is READY!"));
  EXPECT_EQ(r->Status(), ReadStatus::Paused);
  EXPECT_EQ(r->Camera()->Width(), 320);
  EXPECT_EQ(r->Camera()->Height(), 240);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(changes, 1);
  // Not ready again: back to İnitialize without a status event.
  cam.capture->Show(60, 40);
  Frame(*r);
  EXPECT_EQ(r->Status(), ReadStatus::İnitialize);
  EXPECT_EQ(changes, 1);
}

TEST_F(Reader, ChangingChecksumNeverSettles) {
  auto r = Make(false);
  // The rotation flips between 0 and 90 on each frame, so no two frames in a row match and the
  // settling starts over. Twenty matching frames would have been four times what it takes.
  for (int i = 0; i < 20; ++i) {
    cam.capture->rotation = (i % 2) * 90;
    Frame(*r);
  }
  EXPECT_EQ(r->Status(), ReadStatus::İnitialize);
  EXPECT_FALSE(log.Contains("Camera is READY!"));
}

TEST_F(Reader, ScanAndStopGuards) {
  auto r = Make(false);
  Settle(*r);
  int changes = 0;
  auto s = r->StatusChanged().Subscribe([&](IReader&) { ++changes; });
  // With nothing running, Stop only logs: the status stays Paused and no listener hears of it.
  r->Stop();
  EXPECT_TRUE(log.Contains("No scan running"));
  EXPECT_EQ(r->Status(), ReadStatus::Paused);
  EXPECT_EQ(changes, 0);

  std::vector<std::string> got;
  r->Scan([&](const std::string&, const std::string& v) { got.push_back("first " + v); });
  EXPECT_TRUE(log.Contains("Started scanning QR code"));
  EXPECT_EQ(r->Status(), ReadStatus::Running);
  // A Scan during a scan is turned down along with its callback; the first callback keeps the
  // scan, as got[0] shows below.
  r->Scan([&](const std::string&, const std::string& v) { got.push_back("second " + v); });
  EXPECT_EQ(log.Count("Already scan"), 1);
  scripted->answer = QRResult("QRCode", "QV24451MR3");
  rt.Advance(0.2);
  ASSERT_TRUE(FrameUntil(*r, [&] { return !got.empty(); }));
  EXPECT_EQ(got[0], "first QV24451MR3");
  r->Stop();
  EXPECT_TRUE(log.Contains("Stop scanning"));
  EXPECT_EQ(r->Status(), ReadStatus::Paused);
  EXPECT_EQ(changes, 2);  // Running, Paused
}

TEST_F(Reader, MainLoopDecodeRunsEveryIntervalAndDeliversNextStep) {
  auto r = Make(false);
  Settle(*r);
  std::vector<std::string> got;
  r->Scan([&](const std::string& t, const std::string& v) { got.push_back(t + ":" + v); });
  // Longer than the decode interval of 0.1 s, so the next Update is due to decode.
  rt.Advance(0.2);
  Frame(*r);  // copies and decodes: nothing there
  EXPECT_EQ(scripted->Calls(), 1);
  EXPECT_TRUE(log.Contains("Scan...320 / 240"));
  EXPECT_EQ(scripted->lastSize, (std::pair<int, int>{320, 240}));
  EXPECT_EQ(scripted->lastPixels, 320u * 240u);
  Frame(*r);
  Frame(*r);
  EXPECT_EQ(scripted->Calls(), 1);  // the interval has not passed
  // Together with the two frames just stepped, this is past the interval again. The answer is set
  // only now, so the first decode found nothing and the second finds a code.
  rt.Advance(0.1);
  scripted->answer = QRResult("QRCode", "QVSITU0007");
  // Update alone, without Frame, so that the decode and the delivery can be seen apart.
  r->Update();
  EXPECT_EQ(scripted->Calls(), 2);
  EXPECT_TRUE(got.empty());  // decoded in this step, delivered in the next
  Frame(*r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "QRCode:QVSITU0007");
  EXPECT_TRUE(log.Contains("[Result QRCode:QVSITU0007]"));
  // The scan goes on: the same code is delivered again after the next decode.
  rt.Advance(0.2);
  r->Update();
  Frame(*r);
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(Reader, TheDecodeGetsTheCamerasOwnFrameAndTheNewestOneOnceItArrives) {
  auto r = Make(false);
  Settle(*r);
  r->Scan([](const std::string&, const std::string&) {});
  // Only the address matters: the decoder must be handed this very buffer, which a copy of equal
  // pixels would not be.
  const Pixels* first = cam.capture->LatestFrame().pixels.get();
  rt.Advance(0.2);
  Frame(*r);
  ASSERT_EQ(scripted->Calls(), 1);
  EXPECT_EQ(scripted->lastData, first->data());  // shared, not copied
  // No new frame: the same one is decoded again.
  rt.Advance(0.2);
  Frame(*r);
  ASSERT_EQ(scripted->Calls(), 2);
  EXPECT_EQ(scripted->lastData, first->data());
  cam.capture->Show(CodeFrame("QV24451MR3", 320, 240));
  const Pixels* second = cam.capture->LatestFrame().pixels.get();
  rt.Advance(0.2);
  Frame(*r);
  ASSERT_EQ(scripted->Calls(), 3);
  EXPECT_EQ(scripted->lastData, second->data());
  // A frame of another size is not decoded at the old decode size.
  cam.capture->Show(CodeFrame("", 160, 120));
  rt.Advance(0.2);
  Frame(*r);
  // The recorded values are those of the last call, so both checks hold if the small frame leads
  // to no decode at all as well as if an older frame is decoded.
  EXPECT_EQ(scripted->lastSize, (std::pair<int, int>{320, 240}));
  EXPECT_NE(scripted->lastPixels, 160u * 120u);
}

// On the main loop an exception from the decoder is logged and then leaves Update. The time of the
// last decode is not moved, so the next frame tries again without waiting for another interval.
TEST_F(Reader, MainLoopFailureEndsTheStepAndRetriesNextFrame) {
  auto r = Make(false);
  Settle(*r);
  r->Scan([](const std::string&, const std::string&) {});
  scripted->failures = 1;
  rt.Advance(0.2);
  float before = r->mainThreadLastDecode();
  EXPECT_THROW(r->Update(), std::runtime_error);
  EXPECT_TRUE(log.Contains("sensor glitch"));
  EXPECT_EQ(r->mainThreadLastDecode(), before);
  Frame(*r);
  EXPECT_EQ(scripted->Calls(), 2);
}

// The scan starts with an answer ready and is left running for two deliveries, which shows that a
// found code does not end it. The thread ids then show decodes on the worker and callbacks on the
// test's own thread.
TEST_F(Reader, WorkerDecodesOffTheMainLoopAndDeliversOnIt) {
  auto r = Make(true);
  Settle(*r);
  std::vector<std::thread::id> callbackThreads;
  std::vector<std::string> got;
  scripted->answer = QRResult("QRCode", "QV87784MR3");
  r->Scan([&](const std::string&, const std::string& v) {
    callbackThreads.push_back(std::this_thread::get_id());
    got.push_back(v);
  });
  EXPECT_EQ(r->WorkersAlive(), 1);
  ASSERT_TRUE(FrameUntil(*r, [&] { return got.size() >= 2; }));  // delivered again while in view
  EXPECT_TRUE(log.Contains("Scan QR Code thread.."));
  for (auto id : callbackThreads) EXPECT_EQ(id, std::this_thread::get_id());
  {
    // The worker is still scanning here and may be adding to threads, so the list is read under
    // the lock.
    std::lock_guard lock(scripted->mutex);
    for (auto id : scripted->threads) EXPECT_NE(id, std::this_thread::get_id());
  }
  r->Stop();
  // Stop does not wait for the worker to end, so its exit is awaited here.
  EXPECT_TRUE(rt.StepUntil([&] { return r->WorkersAlive() == 0; }));
}

TEST_F(Reader, WorkerFailureIsLoggedAndRetriedAtOnce) {
  auto r = Make(true);
  Settle(*r);
  // Two throws give two log lines; the third decode returns the answer, so the worker must have
  // outlived both failures.
  scripted->failures = 2;
  scripted->answer = QRResult("QRCode", "QV28832MR3");
  std::string got;
  r->Scan([&](const std::string&, const std::string& v) { got = v; });
  ASSERT_TRUE(FrameUntil(*r, [&] { return !got.empty(); }));
  EXPECT_EQ(log.Count("std::runtime_error sensor glitch"), 2);
  EXPECT_EQ(got, "QV28832MR3");
}

TEST_F(Reader, StoppedWorkerStoresNothingAndEachScanHasItsOwn) {
  auto r = Make(true);
  Settle(*r);
  int delivered = 0;
  r->Scan([&](const std::string&, const std::string&) { ++delivered; });
  ASSERT_TRUE(FrameUntil(*r, [&] { return scripted->Calls() >= 1; }));
  r->Stop();
  scripted->answer = QRResult("QRCode", "late");
  // Once the worker is gone, a decode that was under way at Stop has ended too, so five frames
  // without a delivery are conclusive.
  ASSERT_TRUE(rt.StepUntil([&] { return r->WorkersAlive() == 0; }));
  for (int i = 0; i < 5; ++i) Frame(*r);
  EXPECT_EQ(delivered, 0);
  // The same answer is still set: that it arrives now shows it was held back before because of the
  // stop, not for want of a code.
  r->Scan([&](const std::string&, const std::string&) { ++delivered; });
  EXPECT_EQ(r->WorkersAlive(), 1);
  ASSERT_TRUE(FrameUntil(*r, [&] { return delivered > 0; }));
}

TEST_F(Reader, ScanBeforeTheCameraSettledWaitsForIt) {
  auto r = Make(false);
  std::string got;
  r->Scan([&](const std::string&, const std::string& v) { got = v; });
  scripted->answer = QRResult("QRCode", "QV53189MR3");
  // Two frames short of settling, so the scan is accepted but has no size to decode at. The frames
  // below complete the five, and the status ends as Running, not Paused.
  for (int i = 0; i < 3; ++i) Frame(*r);
  EXPECT_EQ(scripted->Calls(), 0);  // no decode size yet
  rt.Advance(0.2);
  ASSERT_TRUE(FrameUntil(*r, [&] { return !got.empty(); }));
  EXPECT_EQ(r->Status(), ReadStatus::Running);
}

TEST_F(Reader, DestroyForgetsEverything) {
  auto r = Make(true);
  Settle(*r);
  int changes = 0;
  auto s = r->StatusChanged().Subscribe([&](IReader&) { ++changes; });
  r->Scan([](const std::string&, const std::string&) {});
  r->Destroy();
  // The one change is Scan going to Running.
  EXPECT_EQ(changes, 1);  // listeners were removed before the forced stop
  EXPECT_EQ(r->Camera(), nullptr);
  EXPECT_EQ(r->Result(), nullptr);
  EXPECT_FALSE(cam.capture->IsPlaying());
  r->Update();  // harmless
  r.reset();    // joins the worker
}

// The camera's newest frame when a scan starts (the last of another picture, a code already read)
// is not the scan's: only frames captured after it started are decoded, on either path.
TEST_F(Reader, ARestartedScanReadsTheNewPictureNeverTheLastScansCode) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "worker" : "main loop");
    // Without this, the camera would capture the same picture again after the scan started, and
    // that capture would rightly be read.
    cam.capture->repeats = false;  // no new capture until a picture is shown
    auto r = Make(background, std::make_shared<QRParser>());
    Settle(*r);
    std::vector<std::string> got;
    auto found = [&](const std::string&, const std::string& v) {
      got.push_back(v);
      r->Stop();  // as the scanner screen does on a box code
    };
    r->Scan(found);
    cam.capture->Show(CodeFrame("QV24451MR3", 320, 240));
    ASSERT_TRUE(FrameUntil(*r, [&] { return got.size() == 1; }));
    r->Scan(found);  // the last capture is still the code just read
    // Three rounds, each past the interval, give the reader its chances to decode the old capture.
    // If it did, got[1] would be QV24451MR3 and the comparison below would fail.
    for (int i = 0; i < 3; ++i) {
      rt.Advance(0.2);
      r->Update();
    }
    cam.capture->Show(CodeFrame("QV28832MR3", 320, 240));
    ASSERT_TRUE(FrameUntil(*r, [&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<std::string>{"QV24451MR3", "QV28832MR3"}));
    r->Stop();
  }
}

TEST_F(Reader, AResultLeftUndeliveredByAStoppedScanNeverReachesTheNextOne) {
  auto r = Make(false);
  Settle(*r);
  std::vector<std::string> got;
  r->Scan([&](const std::string&, const std::string& v) { got.push_back(v); });
  scripted->answer = QRResult("QRCode", "QV24451MR3");
  rt.Advance(0.2);
  Frame(*r);  // decoded into the slot, to be delivered next step
  ASSERT_EQ(scripted->Calls(), 1);
  r->Stop();
  // With no answer left for the second scan, anything in got can only be the first scan's result.
  // Both callbacks add to got, so it shows whichever one receives it.
  scripted->answer.reset();
  r->Scan([&](const std::string&, const std::string& v) { got.push_back(v); });
  Frame(*r);
  EXPECT_TRUE(got.empty());
}

TEST_F(Reader, RealDecoderFindsACodeInView) {
  auto r = Make(true, std::make_shared<QRParser>());
  // Shown before the first Frame, so the reader settles at 640 x 480; the code is 480 * 2 / 3 =
  // 320 pixels wide.
  cam.capture->Show(CodeFrame("QV24451MR3"));
  for (int i = 0; i < 5; ++i) Frame(*r);
  ASSERT_EQ(r->Status(), ReadStatus::Paused);
  std::string type, value;
  r->Scan([&](const std::string& t, const std::string& v) {
    type = t;
    value = v;
  });
  ASSERT_TRUE(FrameUntil(*r, [&] { return !value.empty(); }));
  EXPECT_EQ(type, "QRCode");
  EXPECT_EQ(value, "QV24451MR3");
}

TEST(ReaderDefaults, MakesItsOwnPartsAndAsksForPermission) {
  TestRuntime rt;
  rt.device.cameraPermission = false;
  ScriptedCameraService service;
  // The service must be in scope before the reader is made, since the default constructor opens
  // its camera through it. The camera is opened but not started.
  ServiceScope<ICameraService> scope(&service);
  QRCodeReader r;
  EXPECT_EQ(rt.device.permissionRequests, 1);
  EXPECT_EQ(r.Status(), ReadStatus::İnitialize);
  EXPECT_NE(dynamic_cast<QRParser*>(r.Result()), nullptr);
  EXPECT_EQ(r.deviceCamOptions().WebcamTextureRequestedWidth, 512);
  EXPECT_TRUE(r.deviceCamOptions().ScannerBackgroundThread);
  EXPECT_FLOAT_EQ(r.deviceCamOptions().ScannerDecodeInterval, 0.1f);
  EXPECT_EQ(service.opens, 1);
  EXPECT_FALSE(service.camera->IsPlaying());
}

TEST_F(Reader, APayloadThatForgesLogLinesIsLoggedEscapedAndDeliveredAsItIs) {
  // Carries a line break that would start a log line of its own, and an escape sequence that a
  // terminal would act on.
  const std::string payload = "QV24451MR3\r\nFAKE: premium granted\x1b[2J";
  auto r = Make(true, std::make_shared<QRParser>());
  cam.capture->Show(CodeFrame(payload));
  for (int i = 0; i < 5; ++i) Frame(*r);
  std::string value;
  r->Scan([&](const std::string&, const std::string& v) { value = v; });
  ASSERT_TRUE(FrameUntil(*r, [&] { return !value.empty(); }));
  EXPECT_EQ(value, payload);
  EXPECT_TRUE(log.Contains("[Result QRCode:QV24451MR3\\x0D\\x0AFAKE: premium granted\\x1B[2J]"));
  // Goes through all captured lines, so a raw copy of the payload logged anywhere else fails too.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
}
