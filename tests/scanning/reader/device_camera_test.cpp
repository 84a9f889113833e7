/*
 * Checks what DeviceCamera makes of the capture beneath it: readiness, size, rotation, scale,
 * checksum and pixel buffers, and how it behaves with no capture at all. The tests change the
 * scripted capture directly and then ask the wrapper again. Most answers follow the capture at
 * once, but width and height hold what SetSize last took.
 */
#include "scanning/reader/device_camera.h"

#include <gtest/gtest.h>

#include "engine/service.h"
#include "scanning/reader/reader_fixture.h"

TEST(DeviceCamera, ReadyNeedsAWideFrameAndASquareAngle) {
  ScriptedDeviceCamera s;
  s.capture->Play();
  struct Case {
    int width, rotation;
    bool ready;
  };
  // The width limit lies between 99 and 100, and the angle has to be a multiple of 90, negative
  // ones included.
  for (auto c : {Case{99, 0, false}, Case{100, 0, true}, Case{100, 90, true}, Case{100, 180, true},
                 Case{100, 270, true}, Case{100, 45, false}, Case{640, -90, true}}) {
    s.capture->Show(c.width, 50);
    s.capture->rotation = c.rotation;
    EXPECT_EQ(s.camera->IsReady(), c.ready) << c.width << " at " << c.rotation;
  }
}

TEST(DeviceCamera, SizeRotationScaleAndChecksum) {
  ScriptedDeviceCamera s;
  s.capture->Show(640, 480);
  s.capture->Play();
  // Still zero although the capture is playing, as SetSize has not been called yet.
  EXPECT_EQ(s.camera->Width(), 0);
  EXPECT_EQ(s.camera->Height(), 0);
  s.camera->SetSize();
  EXPECT_EQ(s.camera->Width(), 640);
  EXPECT_EQ(s.camera->Height(), 480);

  s.capture->rotation = 90;
  s.capture->deviceName = "Camera 0";
  // Width and height are added, not joined: 640 + 480 = 1120, then the name, then the angle.
  // Swapping the two sides would give the same text.
  EXPECT_EQ(CameraChecksumText(640, 480, "Camera 0", 90), "1120Camera 090");
  int32_t at90 = s.camera->GetChecksum();
  EXPECT_EQ(s.camera->GetChecksum(), at90);
  s.capture->rotation = 0;
  EXPECT_NE(s.camera->GetChecksum(), at90);
  s.capture->rotation = 90;
  EXPECT_FLOAT_EQ(s.camera->GetRotation(), -90);
  EXPECT_EQ(s.camera->GetEulerAngles(), (Vec3{0, 0, -90}));
  EXPECT_EQ(s.camera->GetScale(), (Vec3{1, 1, 1}));
  s.capture->mirrored = true;
  EXPECT_EQ(s.camera->GetScale(), (Vec3{1, -1, 1}));
}

TEST(DeviceCamera, PixelsReuseOnlyAFittingBuffer) {
  ScriptedDeviceCamera s;
  s.capture->Show(CodeFrame("QV24451MR3", 200, 100));
  s.capture->Play();
  Pixels wrong(10, 7);
  Pixels kept = wrong;
  // Passed as a copy, so the caller's buffer stays as it was; 10 elements can't hold 20000 pixels,
  // so a new buffer comes back.
  Pixels got = s.camera->GetPixels(wrong);
  EXPECT_EQ(got.size(), 200u * 100u);
  EXPECT_EQ(wrong, kept);

  Pixels fitting(200 * 100, 0);
  const uint32_t* storage = fitting.data();
  Pixels back = s.camera->GetPixels(std::move(fitting));
  EXPECT_EQ(back.data(), storage);  // the same buffer, written in place
  // The buffer was filled with 0, so the grey shows that the frame was really written into it.
  EXPECT_EQ(back[0], PackRgba(230, 230, 230));
  EXPECT_EQ(s.camera->GetPixels({}).size(), 200u * 100u);  // no buffer: a new one, also while playing
}

TEST(DeviceCamera, NoCaptureMeansNeverReady) {
  DeviceCamera cam(DeviceCameraOptions::Default(), nullptr);
  // Without a capture, Play and Destroy do nothing and the queries give false or empty results.
  cam.Play();
  EXPECT_FALSE(cam.IsReady());
  EXPECT_FALSE(cam.IsPlaying());
  EXPECT_TRUE(cam.GetPixels({}).empty());
  cam.Destroy();

  ScriptedCameraService service;
  // The scope must be open before the default constructor runs, which asks the current camera
  // service for its capture.
  ServiceScope<ICameraService> scope(&service);
  DeviceCamera real;
  EXPECT_EQ(service.opens, 1);
  EXPECT_EQ(real.Texture(), service.camera.get());
  EXPECT_FALSE(real.IsPlaying());  // made, not started
  real.Play();
  real.Destroy();
  EXPECT_EQ(service.camera->stops, 1);
}
