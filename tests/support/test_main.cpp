// Test main: headless SDL drivers; log lines stay off the console unless QB_TEST_LOG is set, so failures stay readable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests never open a real window or sound card unless they ask for one themselves.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!std::getenv("QB_TEST_LOG")) Log::SetConsole(false);
  return RUN_ALL_TESTS();
}
