// main() for the application's widget tests, on the offscreen application.
#include <gtest/gtest.h>

#include "app/testsupport/OffscreenApplication.h"

int main(int argc, char** argv) {
  using namespace quillbay::app;
  OffscreenApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
