/*
 * Runs coroutines on a host component and checks in which frame each step resumes and what ends a
 * routine early. Entries from the stepping routines carry the frame count, so the journal shows
 * when a wait ended as well as the order. A routine hangs on its object more than on its
 * component: disabling the host leaves it running, while deactivating or destroying the object
 * stops it.
 */
#include "engine/kernel/Await.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using Journal = std::vector<std::string>;

class Host : public Component {};

std::string Frame() { return std::to_string(Runtime::Current().Time().FrameCount); }

Routine Child(Journal& j) {
  j.push_back("child " + Frame());
  co_await WaitNextFrame{};
  j.push_back("child done " + Frame());
}

Routine Steps(Journal& j) {
  j.push_back("start " + Frame());
  co_await WaitNextFrame{};
  j.push_back("next " + Frame());
  co_await WaitForSeconds{0.5};
  j.push_back("seconds " + Frame());
  co_await WaitEndOfFrame{};
  j.push_back("end " + Frame());
  co_await Child(j);
  j.push_back("after child " + Frame());
}

struct RoutineTest : ::testing::Test {
  TestSupport::LogCapture log;
  Journal journal;
  Runtime runtime;
  // Must come after the runtime, since the object and its host are created in it.
  Ref<GameObject> object = GameObject::Create("host");
  Ref<Host> host = object->AddComponent<Host>();
};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenWaitsStepThroughFrames) {
  runtime.Tick(0.25);
  auto handle = host->StartRoutine(Steps(journal));
  EXPECT_EQ(journal, (Journal{"start 1"}));
  runtime.TickFrames(5, 0.25);
  // At 0.25 seconds a frame, the half-second wait begun in frame 2 ends in frame 4. The
  // end-of-frame wait ends in that same frame, the child starts at once, and its end in frame 5
  // resumes the parent there too.
  EXPECT_EQ(journal, (Journal{"start 1", "next 2", "seconds 4", "end 4", "child 4", "child done 5", "after child 5"}));
  EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, DisablingTheComponentKeepsItRunningDeactivatingTheObjectStopsIt) {
  auto forever = [](Journal& j) -> Routine {
    for (;;) {
      j.push_back("tick");
      co_await WaitNextFrame{};
    }
  };
  auto handle = host->StartRoutine(forever(journal));
  host->SetEnabled(false);
  runtime.Tick();
  EXPECT_EQ(journal.size(), 2u);
  object->SetActive(false);
  EXPECT_FALSE(handle.IsRunning());
  runtime.TickFrames(3);
  EXPECT_EQ(journal.size(), 2u);

  object->SetActive(true);
  host->StartRoutine(forever(journal));
  GameObject::DestroyImmediate(object);
  runtime.TickFrames(2);
  // Two entries remain from before and the third is the new routine's immediate first step; after
  // the destroy nothing is added.
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(RoutineTest, TaskAwaitsARoutineAndAStoppedOneEndsTheWait) {
  auto handle = host->StartRoutine(Steps(journal));
  bool finished = false;
  // Passed as parameters and not captured: a coroutine keeps its parameters, but captures would
  // die with this temporary lambda at its first suspension.
  auto t = [](RoutineHandle h, bool& f) -> Task<void> {
    co_await h;
    f = true;
  }(handle, finished);
  runtime.Tick();
  EXPECT_FALSE(finished);
  host->StopRoutine(handle);
  // Stopping the routine resumes the waiting task inside the call, with no Tick in between.
  EXPECT_TRUE(finished);
}

TEST_F(RoutineTest, InactiveHostCannotStartARoutineAndAFailingRoutineIsLogged) {
  object->SetActive(false);
  EXPECT_FALSE(host->StartRoutine(Steps(journal)).IsValid());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "object 'host' is inactive"));
  object->SetActive(true);
  host->StartRoutine([]() -> Routine {
    co_await WaitNextFrame{};
    throw std::runtime_error("bad step");
  }());
  runtime.Tick();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Routine failed: bad step"));
}

}  // namespace
