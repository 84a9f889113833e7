// Test main: log lines stay off the console unless QB_TEST_LOG is set, so failures stay readable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("QB_TEST_LOG")) Log::SetConsole(false);
  return RUN_ALL_TESTS();
}
