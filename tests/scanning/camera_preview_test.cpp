/*
 * Follows one preview from a scripted camera to an image, checking that the image shares the
 * camera's pixel buffer, changes version only for a new frame, and releases the old buffer when it
 * takes the next.
 */
#include "scanning/camera_preview.h"

#include <gtest/gtest.h>

#include "platform/camera/scripted_camera.h"
#include "scanning/reader/device_camera.h"
#include "support/runtime.h"

TEST(CameraPreview, ShowsTheCamerasFrameItselfAndOnlyWhenANewOneCame) {
  TestRuntime rt;
  auto capture = std::make_shared<ScriptedCamera>();
  capture->repeats = false;  // one capture per picture shown
  capture->Show(64, 48, Pixels(64 * 48, PackRgba(10, 20, 30)));
  capture->Play();
  DeviceCamera camera(DeviceCameraOptions::Default(), capture);
  Image* image = rt.Create("Preview")->AddComponent<Image>();
  CameraPreview preview;
  preview.Attach(camera, *image);

  const Pixels* frame = capture->LatestFrame().pixels.get();
  ASSERT_EQ(image->TextureWidth(), 64);
  ASSERT_EQ(image->TextureHeight(), 48);
  // Comparing addresses is what proves the sharing; equal bytes would also pass for a copy.
  EXPECT_EQ(image->Pixels().data(), reinterpret_cast<const uint8_t*>(frame->data()));  // no copy
  EXPECT_EQ(image->Pixels()[0], 10);
  EXPECT_EQ(image->Pixels()[2], 30);
  const uint64_t shown = image->Version();
  preview.Refresh();
  EXPECT_EQ(image->Version(), shown);  // the same frame: nothing for the renderer to upload

  capture->Show(32, 24, Pixels(32 * 24, PackRgba(200, 0, 0)));
  preview.Refresh();
  EXPECT_GT(image->Version(), shown);
  EXPECT_EQ(image->TextureWidth(), 32);
  // Four bytes a pixel, red first, so index 2 above is blue.
  EXPECT_EQ(image->Pixels().size(), 32u * 24u * 4u);
  EXPECT_EQ(image->Pixels()[0], 200);

  // The image keeps its frame alive after the camera moved on.
  std::weak_ptr<const Pixels> held = capture->LatestFrame().pixels;
  // The camera now holds another frame, leaving the image as the last owner until Refresh.
  capture->Show(32, 24);
  EXPECT_FALSE(held.expired());
  preview.Refresh();
  EXPECT_TRUE(held.expired());
}
