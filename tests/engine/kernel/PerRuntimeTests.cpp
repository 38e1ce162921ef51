#include "engine/kernel/PerRuntime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Engine;

namespace {

// Every test makes its runtime in turn, often at the same address: one runtime's state must never
// reach the next, even state made after its teardown hooks ran, which nothing drops.
TEST(PerRuntime, StateIsDroppedAtTeardownAndNeverReachesALaterRuntimeAtTheSameAddress) {
  TestSupport::LogCapture log;
  static PerRuntime<int> states;
  std::optional<Runtime> runtime;
  runtime.emplace();
  const Runtime* first = &*runtime;
  states.Get(*runtime) = 1;
  runtime->Shutdown();
  EXPECT_EQ(states.Find(*runtime), nullptr);
  states.Get(*runtime) = 2;  // made after the teardown hooks
  runtime.reset();

  runtime.emplace();
  ASSERT_EQ(&*runtime, first);
  EXPECT_EQ(states.Find(*runtime), nullptr);
  EXPECT_EQ(states.Get(*runtime), 0);
}

}  // namespace
