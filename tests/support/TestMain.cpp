#include <gtest/gtest.h>

#include "engine/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read the log through LogCapture; the console stays quiet.
  zuno::Log::SetConsoleEnabled(false);
  return RUN_ALL_TESTS();
}
