/*
 * Runs the small utility components on a virtual clock: a repeating countdown, the keep-alive mark
 * with its accessor and finder, and a host for routines. Tests create an object, add the component
 * and tick, since much of the behaviour starts on the first frame rather than on waking. Loading
 * another scene in Single mode then shows which objects survive. The accessor and the routine host
 * are reached through a static Instance, so their tests also cover a second copy or a lost one.
 */
#include "core/utils/DontDestroyOnLoad.h"
#include "core/utils/DontdestroyOnLoadAccessor.h"
#include "core/utils/FindDontDestroyOnLoad.h"
#include "core/utils/ObservableTimeCount.h"
#include "core/utils/StaticCoroutine.h"
#include "core/utils/UtilityComponents.h"
#include "engine/kernel/SceneData.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;

namespace {

struct UtilityComponentTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  // Must follow the runtime, whose scene list creates it; members are initialised in the order
  // they are declared.
  SceneHandle scene = runtime.Scenes().CreateScene("Start");
};

TEST_F(UtilityComponentTest, CountdownOfZeroFiresOnTheNextFrameAndEveryFrameAfter) {
  auto counter = GameObject::Create("Counter")->AddComponent<ObservableTimeCount>();
  int fired = 0;
  // Starting and subscribing fire nothing by themselves; the first value needs a frame.
  counter->OnStartCountDown(0).Subscribe([&] { ++fired; });
  EXPECT_EQ(fired, 0);
  runtime.Tick(0.25);
  EXPECT_EQ(fired, 1);
  runtime.TickFrames(3, 0.25);
  // One firing plus three more frames: a countdown of zero repeats each frame instead of stopping.
  EXPECT_EQ(fired, 4);
}

TEST_F(UtilityComponentTest, CountdownFiresOneFrameAfterItsTimeRanOutAndRestartsOnTheSameStream) {
  auto counter = GameObject::Create("Counter")->AddComponent<ObservableTimeCount>();
  std::vector<std::int64_t> frames;
  bool completed = false;
  counter->OnStartCountDown(1).Subscribe([&] { frames.push_back(runtime.Time().FrameCount); },
                                         [&] { completed = true; });
  runtime.TickFrames(10, 0.25);  // 1 s runs out at frame 4; fires at 5 and again at 10
  // Four frames of 0.25 s use up the second and the fifth one fires, so the period is five frames,
  // not four.
  EXPECT_EQ(frames, (std::vector<std::int64_t>{5, 10}));

  auto again = counter->OnStartCountDown(0.5f);  // same stream, new period
  runtime.TickFrames(3, 0.25);
  // The restart comes after frame 10: 0.5 s runs out at frame 12 and fires at 13. The first
  // subscriber receives it, which proves the stream was not replaced.
  EXPECT_EQ(frames, (std::vector<std::int64_t>{5, 10, 13}));
  (void)again;

  // Ends the stream as well as the component, so subscribers get their completion; both are
  // checked after a frame.
  counter->Dispose();
  runtime.Tick(0.25);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(counter->IsDestroyed());
}

TEST_F(UtilityComponentTest, KeepAliveMarkIsSetOnTheFirstFrameAndOnlyForRoots) {
  auto manager = GameObject::Create("Manager");
  manager->AddComponent<DontDestroyOnLoad>();
  auto child = GameObject::Create("Child", manager);
  auto stray = GameObject::Create("Stray");
  auto nested = GameObject::Create("Nested", stray);
  // Marked but not a root, so it stays in its scene and a warning names it.
  nested->AddComponent<DontDestroyOnLoad>();
  EXPECT_FALSE(manager->GetScene()->IsKeepAlive());  // not when it wakes

  runtime.Tick();
  EXPECT_TRUE(manager->GetScene()->IsKeepAlive());
  // The child carries no marker of its own; it moves along with its root.
  EXPECT_TRUE(child->GetScene()->IsKeepAlive());
  EXPECT_FALSE(nested->GetScene()->IsKeepAlive());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nested"));

  runtime.Scenes().LoadScene("Next", LoadSceneMode::Single, [](Scene&) { return true; });
  EXPECT_FALSE(manager->IsDestroyed());
  // The single-mode load empties the old scene, and stray goes with it because the mark on its
  // child had no effect.
  EXPECT_TRUE(stray->IsDestroyed());
}

// Managers get the marker from scene data, by its registered name.
TEST_F(UtilityComponentTest, SceneDataPlacesTheKeepAliveMarker) {
  RegisterUtilityComponents();
  auto document = nlohmann::json::parse(R"({"objects": [
      {"id": "sound", "name": "SoundManager", "components": [{"type": "Halfday::DontDestroyOnLoad"}]}]})");
  ASSERT_TRUE(LoadSceneFromData("Starter", document, LoadSceneMode::Single, "Starter.json").IsValid());
  runtime.Tick();
  runtime.Scenes().LoadScene("GameResult", LoadSceneMode::Single, [](Scene&) { return true; });
  const auto& kept = runtime.Scenes().KeepAliveScene().RootObjects();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]->Name(), "SoundManager");
}

TEST_F(UtilityComponentTest, AccessorExistsOnceInTheKeepAliveSceneAndListsItsRoots) {
  auto first = GameObject::Create("Inspector");
  auto accessor = first->AddComponent<DontdestroyOnLoadAccessor>();
  EXPECT_EQ(DontdestroyOnLoadAccessor::Instance(), accessor);
  // The accessor renames its object and moves it to the keep-alive scene at once, before any tick.
  EXPECT_EQ(first->Name(), "DontdestroyOnLoadAccessor");
  EXPECT_TRUE(first->GetScene()->IsKeepAlive());

  auto second = GameObject::Create("Inspector again");
  second->AddComponent<DontdestroyOnLoadAccessor>();
  runtime.Tick();
  // The newcomer is the one removed, so references to the first accessor stay good.
  EXPECT_TRUE(second->IsDestroyed());
  EXPECT_EQ(DontdestroyOnLoadAccessor::Instance(), accessor);

  auto kept = GameObject::Create("Kept");
  runtime.Scenes().KeepAlive(kept);
  GameObject::Create("Scene object");
  auto finder = GameObject::Create("Finder")->AddComponent<FindDontDestroyOnLoad>();
  runtime.Tick();
  // Only roots of the keep-alive scene are listed, in the order they arrived; the plain scene
  // object and the finder itself are left out.
  EXPECT_EQ(finder->RootsFromDontDestroyOnLoad(), (std::vector<Ref<GameObject>>{first, kept}));
}

TEST_F(UtilityComponentTest, FinderWithoutAnAccessorLogsAndKeepsNothing) {
  ASSERT_FALSE(Alive(DontdestroyOnLoadAccessor::Instance()));  // the previous test's runtime took it
  auto finder = GameObject::Create("Finder")->AddComponent<FindDontDestroyOnLoad>();
  runtime.Tick();
  EXPECT_TRUE(finder->RootsFromDontDestroyOnLoad().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "needs a DontdestroyOnLoadAccessor"));
}

// Holds the journal by reference across its wait, so the caller's vector must outlive the routine;
// the test below ticks each run to its end.
Routine TwoFrames(std::vector<std::string>& journal) {
  journal.push_back("start");
  co_await WaitNextFrame{};
  journal.push_back("next frame");
}

TEST_F(UtilityComponentTest, RoutineHostRunsARoutineToItsEndThenTheCompletion) {
  std::vector<std::string> journal;
  StaticCoroutine::DoCoroutine(TwoFrames(journal), [&] { journal.push_back("done"); });
  auto host = StaticCoroutine::Instance();
  EXPECT_EQ(host->Owner().Name(), "StaticCoroutine");
  EXPECT_TRUE(host->Owner().GetScene()->IsKeepAlive());
  // The routine runs up to its first wait inside the call, before any frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"start"}));
  runtime.TickFrames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"start", "next frame", "done"}));

  StaticCoroutine::DoCoroutine(TwoFrames(journal));  // no completion given
  runtime.TickFrames(2);
  // Three entries from the first run and two from this one, which has no completion to add a
  // "done".
  EXPECT_EQ(journal.size(), 5u);

  GameObject::Destroy(host->OwnerRef());
  runtime.Tick();
  auto replacement = StaticCoroutine::Instance();
  // The old Ref is still held, so the new host cannot share its address and the comparison is
  // meaningful.
  EXPECT_NE(replacement, host);
  EXPECT_TRUE(Alive(replacement));
}

}  // namespace
