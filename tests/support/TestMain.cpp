// The main of every test binary: tests find their fixtures and the assets through the
// environment, set here so a binary also runs outside CTest. A binary started as a test's
// child process runs that child instead of the tests.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("HALFDAY_TEST_FIXTURES", HALFDAY_TEST_FIXTURES_DIR, 0);
  setenv("HALFDAY_ASSETS_DIR", HALFDAY_TEST_ASSETS_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  if (auto code = TestSupport::RunChildFromEnvironment()) return *code;
  return RUN_ALL_TESTS();
}
