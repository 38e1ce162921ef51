// The survey watch list on the virtual clock, over the real story store.
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "story/flow/GameDialog.h"
#include "story/state/DialogueVariableManager.h"
#include "story/survey/SurveyWatchedManager.h"
#include "tests/story/state/StoryFixture.h"

#include <string>
#include <vector>

using namespace Halfday;
using Engine::LuaValue;
using TestSupport::StoryRun;

namespace {

// Fixture whose Place builds both managers and whose two handlers write into its own members.
// _completions counts the completion events and _locks keeps the published lock values in order,
// so a test can check how many were published as well as what they held.
class SurveyWatchedTest : public TestSupport::StoryTest {
 protected:
  // The gameplay scene's two managers, and a record of the hub's survey streams.
  void Place(StoryRun& run) {
    run.StartDialogue();
    Engine::GameObject::Create("DialogueVariableManager")->AddComponent<DialogueVariableManager>();
    _manager = Engine::GameObject::Create("SurveyWatchedManager")->AddComponent<SurveyWatchedManager>();
    // Both handlers capture this and append to members that outlive a single StoryRun. A test that
    // calls Place more than once has to clear _subs in between, or one event could be counted
    // twice.
    _subs.Add(GamePlayEvents::OnSurveyWatchCompleted().Subscribe([this](Engine::Unit) { ++_completions; }));
    _subs.Add(GamePlayEvents::OnGyroScopeCameraLock().Subscribe([this](bool lock) { _locks.push_back(lock); }));
    run.Runtime().Tick();
  }
  void TearDown() override {
    // The handlers point into this fixture, so they are cut off before the base tears the story
    // down and can't be called by anything published on the way.
    _subs.Clear();
    TestSupport::StoryTest::TearDown();
  }

  Engine::Ref<SurveyWatchedManager> _manager;
  Engine::DisposableList _subs;
  int _completions = 0;
  std::vector<bool> _locks;
};

TEST_F(SurveyWatchedTest, CompletionComesWithTheLastRegisteredMarkerAndRepeats) {
  struct Row {
    const char* Name;
    std::vector<std::string> Registered;
    std::vector<std::string> Watched;
    // Running total rather than a per-step flag, with one entry for each name in Watched. {0, 0,
    // 1, 2} means the third add completed the set and the fourth, a repeat, completed it again.
    std::vector<int> CompletionsAfterEach;
    // Size of WatchedList, which holds the names markers registered, not the names watched. That
    // is why the row with no markers expects 0 after two adds, and why A, A, B gives 2.
    std::size_t Listed;
  };
  const Row rows[] = {
      {"three in order", {"A", "B", "C"}, {"A", "B", "C", "A"}, {0, 0, 1, 2}, 3},
      {"three in another order", {"A", "B", "C"}, {"C", "A", "B"}, {0, 0, 1}, 3},
      {"none registered: every add completes", {}, {"X", "Y"}, {1, 2}, 0},
      {"registered twice is listed once", {"A", "A", "B"}, {"A", "B"}, {0, 1}, 2},
      {"a name no marker registered does not count", {"A", "B"}, {"A", "Z", "B"}, {0, 0, 1}, 2},
  };
  for (const Row& row : rows) {
    StoryRun run(_data);
    Place(run);
    // Cleared after Place, so that neither the previous row nor the setup frame counts towards
    // this row's totals.
    _completions = 0;
    for (const auto& name : row.Registered) _manager->RegisterWatchList(name);
    std::vector<int> seen;
    for (const auto& name : row.Watched) {
      SurveyWatchedManager::AddWatchedList(name);
      run.Runtime().Tick(0.1);
      seen.push_back(_completions);
    }
    EXPECT_EQ(seen, row.CompletionsAfterEach) << row.Name;
    EXPECT_EQ(_manager->WatchedList().size(), row.Listed) << row.Name;
    _subs.Clear();
  }
}

// Adding the same name twice announces the selection twice but stores one entry.
TEST_F(SurveyWatchedTest, WatchedNamesGoToTheStoryListAsExactEntries) {
  StoryRun run(_data);
  Place(run);
  int selected = 0;
  auto sub = GamePlayEvents::OnSelectVideoTimeline().Subscribe([&](const std::string&) { ++selected; });
  EXPECT_FALSE(SurveyWatchedManager::IsWatched("Teyra_SurveyVR_S1_Window"));
  SurveyWatchedManager::AddWatchedList("Teyra_SurveyVR_S1_Window");
  SurveyWatchedManager::AddWatchedList("Teyra_SurveyVR_S1_Window");
  EXPECT_EQ(selected, 2);
  // Every entry carries its separator in front, so a lone name already starts with a bar. A stored
  // duplicate would show up here as a second bar and name.
  EXPECT_EQ(run.Dialogue().GetVariable("SurveyWatchlist"), LuaValue("|Teyra_SurveyVR_S1_Window"));
  EXPECT_EQ(_manager->HasWatched(), std::vector<std::string>{"Teyra_SurveyVR_S1_Window"});
  EXPECT_TRUE(SurveyWatchedManager::IsWatched("Teyra_SurveyVR_S1_Window"));
  EXPECT_FALSE(SurveyWatchedManager::IsWatched("Teyra_SurveyVR_S1"));  // exact entries only
  // The handler holds a reference to the local counter, so the subscription ends before that
  // counter goes out of scope.
  sub.Dispose();
}

TEST_F(SurveyWatchedTest, TheEndOfDayAndEveryLoadCompletionStartTheListsAfresh) {
  StoryRun run(_data);
  Place(run);
  auto registerThree = [&] {
    for (const char* name : {"A", "B", "C"}) _manager->RegisterWatchList(name);
  };
  registerThree();
  SurveyWatchedManager::AddWatchedList("A");
  GamePlayEvents::OnEndOfDay().OnNext({});
  EXPECT_TRUE(_manager->WatchedList().empty());
  EXPECT_TRUE(_manager->HasWatched().empty());

  // Markers that wake before the conversation's load completes are wiped by it; those that
  // wake after it make the survey's count.
  registerThree();
  SurveyWatchedManager::AddWatchedList("A");
  AssetLoaderHandle::OnAssetLoderCompleted.OnNext("Teyra");
  EXPECT_TRUE(_manager->WatchedList().empty());
  // The names have to be registered again for the zero below to mean anything: with an empty list
  // every add completes, as the row with no markers shows.
  registerThree();
  _completions = 0;
  for (const char* name : {"B", "C"}) SurveyWatchedManager::AddWatchedList(name);
  EXPECT_EQ(_completions, 0);  // A's earlier watch was emptied with the lists
  SurveyWatchedManager::AddWatchedList("A");
  EXPECT_EQ(_completions, 1);
}

// Every selection publishes a value; registration only decides whether it is true. A prefix of a
// registered name and an empty name both publish false.
TEST_F(SurveyWatchedTest, ASelectedClipLocksTheLookAroundOnlyWhenAMarkerRegisteredIt) {
  StoryRun run(_data);
  Place(run);
  _manager->RegisterWatchList("Teyra_SurveyVR_S1_Window");
  GameDialog::OnSelectTimeline().OnNext("Teyra_SurveyVR_S1_Window");
  GameDialog::OnSelectTimeline().OnNext("Teyra_SurveyVR_S1");
  GameDialog::OnSelectTimeline().OnNext("");
  EXPECT_EQ(_locks, (std::vector<bool>{true, false, false}));
  // Gone with its object: nothing more is published.
  Engine::GameObject::Destroy(_manager->OwnerRef());
  // The destruction is given a frame to take effect before the next selection is sent.
  run.Runtime().Tick();
  GameDialog::OnSelectTimeline().OnNext("Teyra_SurveyVR_S1_Window");
  EXPECT_EQ(_locks.size(), 3u);
}

}  // namespace
