// From the main menu's flowchart button to the chart and back, through the scene flow with the
// shipped scene data on the virtual clock.
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "flowchart/graph/Node.h"
#include "flowchart/timeline/TimelineInstance.h"
#include "story/state/GameSave.h"
#include "story/state/GameplayRecords.h"
#include "story/timelinescene/GameTimelineScene.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "tests/screens/mainmenu/MenuRun.h"

namespace MenuTests {
namespace {

using namespace Halfday;

// Adds nothing to MenuRun except a suite name of its own; the steps for starting, clicking and
// waiting come from the base.
class MenuToFlowchart : public MenuRun {};

TEST_F(MenuToFlowchart, TheFlowchartButtonReachesTheChartAndItsBackButtonTheMenu) {
  DownloadVideoHandle::DefaultManifestUrl.clear();
  Start();
  int loaded = 0;
  auto subscription = GamePlayEvents::OnTimelineLoadComplete().Subscribe([&](Engine::Unit) { ++loaded; });
  ASSERT_TRUE(GameSave::Instance()->NewGame());
  // Gives the new game a history of checkpoints and clips, joined by bars, so that the chart has
  // something to mark active; activeNodes is checked for it further down.
  PersistentDataCenter::Instance()->GameplayData()->Data->CurrentTimeline =
      "Checkpoint_Start|Teyra_Prologue_S1|Teyra_Prologue_S2|Checkpoint_Day2|Teyra_Event1_S1";
  // Switching the menu off and on runs its enable step again, now that a saved game exists.
  if (auto menu = Screen("MainMenu2")) {
    menu->SetActive(false);
    menu->SetActive(true);
  }
  RunUntil([&] { return Open("MainMenu2") == 1; });

  Click("MainMenu2", "TimelineBtn");
  // The scene and its panel are looked up only after the load event, since the transition is what
  // brings them in.
  RunUntil([&] { return loaded == 1; });
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::GameTimeline);
  auto scene = runtime->Scenes().FindFirst<GameTimelineScene>();
  ASSERT_TRUE(scene && scene->TimelineObject());
  auto panel = scene->TimelineObject()->GetComponent<TimelineInstance>();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->IsShow);
  EXPECT_TRUE(panel->ContentObject->ActiveInHierarchy());
  Frames(5);
  EXPECT_EQ(panel->_imgFader->GetColor().a, 0);
  EXPECT_EQ(GameManager::Instance()->TimelineMode, TimelineMode::GameTimeline);
  EXPECT_FALSE(panel->activeNodes.empty());

  // Earlier transitions may already have been counted, so the way back is measured as one more
  // than the count at this point.
  const int before = completions;
  auto back = panel->_backButton;
  // Invoke calls the listeners directly, so whether a player could press the button at all is
  // asserted first.
  ASSERT_TRUE(back && back->Owner().ActiveInHierarchy() && back->IsInteractable());
  back->onClick.Invoke();
  RunUntil([&] { return completions == before + 1; });
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::MainMenu);
  RunUntil([&] { return Open("MainMenu2") == 1; });
  EXPECT_FALSE(Engine::Alive(panel));
  subscription.Dispose();
}

}  // namespace
}  // namespace MenuTests
