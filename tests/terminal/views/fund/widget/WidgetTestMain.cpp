// The widget tests share one application object, made as the program makes it.
#include <gtest/gtest.h>

#include "KelvoApplication.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests at build time runs this too, without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  KelvoApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
