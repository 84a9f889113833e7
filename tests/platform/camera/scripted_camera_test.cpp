/*
 * Steps a scripted camera through start-up, playback and looping on a hand-driven clock, so no
 * real time passes.
 */
#include "platform/camera/scripted_camera.h"

#include <gtest/gtest.h>

TEST(ScriptedCamera, SettlesAfterItsTimeAndPlaysFramesAtItsRate) {
  double now = 0;
  ScriptedCamera cam;
  // Captured by reference: assigning `now` moves the camera's time.
  cam.clock = [&] { return now; };
  cam.settleSeconds = 0.5;
  cam.framesPerSecond = 10;
  cam.ShowSequence({{Pixels(4, PackRgba(1, 0, 0)), 2, 2}, {Pixels(4, PackRgba(2, 0, 0)), 2, 2}});
  EXPECT_EQ(cam.CurrentWidth(), 16);  // before Play: the device's start-up size
  cam.Play();
  now = 0.4;
  EXPECT_EQ(cam.CurrentWidth(), 16);
  EXPECT_FALSE(cam.LatestFrame().pixels);
  // Frames count from settling: (0.55 - 0.5) * 10 = 0.5 gives frame 0, 0.65 gives frame 1, and
  // 0.75 gives 2, which wraps to 0. Mid-frame times avoid rounding at the edges.
  now = 0.55;
  EXPECT_EQ(cam.CurrentWidth(), 2);
  CameraFrame first = cam.LatestFrame();
  ASSERT_TRUE(first.pixels);
  EXPECT_EQ((*first.pixels)[0], PackRgba(1, 0, 0));
  now = 0.65;
  CameraFrame second = cam.LatestFrame();
  ASSERT_TRUE(second.pixels);
  EXPECT_EQ((*second.pixels)[0], PackRgba(2, 0, 0));
  EXPECT_NE(second.serial, first.serial);
  now = 0.75;  // loops
  ASSERT_TRUE(cam.LatestFrame().pixels);
  EXPECT_EQ((*cam.LatestFrame().pixels)[0], PackRgba(1, 0, 0));
  EXPECT_EQ(cam.plays, 1);
}
