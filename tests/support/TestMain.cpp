// The main of every test binary: tests find their fixtures and the assets through the
// environment, set here so a binary also runs outside CTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("HALFDAY_TEST_FIXTURES", HALFDAY_TEST_FIXTURES_DIR, 0);
  setenv("HALFDAY_ASSETS_DIR", HALFDAY_TEST_ASSETS_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
