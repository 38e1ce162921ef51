// The panel's own steps: showing and hiding in and out of play, the back action, the start
// step with a finished game, and the focus on a node.
#include "ChartFixture.h"

#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "devices/input/VirtualMouse.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "story/state/GameState.h"

#include <functional>

namespace ChartTest {
namespace {

// Drives a chart panel through showing, hiding, the back action, its start step and the focus on a
// node, and checks the state left behind. The fixture adds a play manager whose active states the
// tests search, a virtual mouse whose back-button stack they read, and a list of the values sent
// to force the video player. A test sets the scene and the journey first, then makes the panel,
// calls it or raises a gameplay event, and runs the virtual clock so that work spread over frames
// can happen. Show() is a toggle, so the number of calls decides whether the panel ends up open.
class Panel : public ChartFixture {
 protected:
  void SetUp() override {
    ChartFixture::SetUp();
    auto manager = Engine::GameObject::Create("GamePlayManager");
    manager->AddComponent<GameState>();
    gameplay = manager->AddComponent<GamePlayManager>();
    mouse = Engine::GameObject::Create("VirtualMouse")->AddComponent<VirtualMouse>();
    // Kept with the base fixture's subscriptions, which TearDown clears first, so the callback
    // cannot run on a fixture that is gone.
    subscriptions.Add(GamePlayEvents::OnForceShowVideoPlayer().Subscribe([this](bool v) { forced.push_back(v); }));
  }
  bool OnStack(const TimelineInstance& panel) const {
    // The stack holds weak references: an entry whose button has been destroyed locks to null and
    // does not match a live button.
    for (auto& entry : mouse->BackButtons())
      if (entry.lock() == panel._backButton) return true;
    return false;
  }
  bool HoldsTimelineState() const {
    auto& states = gameplay->GameState->ActiveStates;
    return std::find(states.begin(), states.end(), ActiveStateEnum::Timeline) != states.end();
  }

  Ref<GamePlayManager> gameplay;
  Ref<VirtualMouse> mouse;
  std::vector<bool> forced;
};

// In play, showing also adds the Timeline state, puts the back button on the stack and sends one
// false to the video player. In the menu's flowchart scene the view changes but none of these
// three do.
TEST_F(Panel, ShowingTogglesTheViewAndInPlayTheStateAndTheBackButton) {
  struct Case {
    SceneEnum scene;
    bool touchesPlay;
  };
  for (Case c : {Case{SceneEnum::GamePlay, true}, Case{SceneEnum::GameTimeline, false}}) {
    SCOPED_TRACE(static_cast<int>(c.scene));
    GameManager::Instance()->CurrentScene = c.scene;
    SetJourney(kJourney);
    auto panel = MakePanel();
    Run(0.1);
    // Drops whatever the start frames sent, so the list holds just what the two Show() calls
    // cause.
    forced.clear();
    panel->Show();
    EXPECT_TRUE(panel->IsShow);
    EXPECT_TRUE(panel->ContentObject->ActiveSelf());
    EXPECT_EQ(panel->_canvasGroup->Alpha(), 1);
    EXPECT_TRUE(panel->_canvasGroup->BlocksRaycasts());
    EXPECT_EQ(HoldsTimelineState(), c.touchesPlay);
    EXPECT_EQ(OnStack(*panel), c.touchesPlay);
    EXPECT_EQ(forced, c.touchesPlay ? std::vector<bool>{false} : std::vector<bool>{});
    Run(2);
    // The second call closes the panel, after two seconds in which its build could finish.
    panel->Show();
    EXPECT_FALSE(panel->IsShow);
    EXPECT_FALSE(panel->ContentObject->ActiveSelf());
    EXPECT_EQ(panel->_canvasGroup->Alpha(), 0);
    EXPECT_FALSE(panel->_canvasGroup->BlocksRaycasts());
    EXPECT_FALSE(HoldsTimelineState());
    EXPECT_FALSE(OnStack(*panel)) << "a hidden panel's button leaves the stack";
    EXPECT_EQ(forced.size(), c.touchesPlay ? 1u : 0u) << "hiding forces nothing on the video player";
    Engine::GameObject::Destroy(panel->OwnerRef());
    Run(0.1);
  }
}

TEST_F(Panel, BackLeavesForTheMenuOnceOrClosesTheChartInPlay) {
  struct Case {
    const char* name;
    SceneEnum scene;
    bool completed;
    int toMenu, closes;
    bool shownAfter;
  };
  const Case cases[] = {
      {"outside play", SceneEnum::GameTimeline, false, 1, 0, true},
      {"in play with a finished game", SceneEnum::GamePlay, true, 1, 0, true},
      {"in play", SceneEnum::GamePlay, false, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager::Instance()->CurrentScene = c.scene;
    run->Gameplay->Data->CurrentGameCompleted = c.completed;
    SetJourney(kJourney);
    auto panel = MakePanel();
    auto story = MakePanel("FixtureStoryPanel");
    Run(0.1);
    // With a finished game the panel has already opened itself in the start frames, and a further
    // Show() would close it.
    if (!panel->IsShow) panel->Show();
    Run(2);
    toMenu = closes = 0;
    // Set by hand so that the check for false below proves the back action cleared it.
    mouse->SetIsInTimelineControl(true);
    // Both panels hear it; only the shown one acts, and a second press changes nothing more.
    GamePlayEvents::OnBackTimeline().OnNext();
    // In play the first press has closed the panel, so no second one is sent. In the other two
    // cases the panel stays shown and hears two presses, yet toMenu must still be 1.
    if (panel->IsShow) GamePlayEvents::OnBackTimeline().OnNext();
    EXPECT_EQ(toMenu, c.toMenu);
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(panel->IsShow, c.shownAfter);
    EXPECT_FALSE(story->IsShow);
    EXPECT_FALSE(mouse->IsInTimelineControl());
    Engine::GameObject::Destroy(panel->OwnerRef());
    Engine::GameObject::Destroy(story->OwnerRef());
    Run(0.1);
  }
}

TEST_F(Panel, TheHubOpensThePanelOfItsModeOnly) {
  auto playThrough = MakePanel();
  auto story = MakePanel("FixtureStoryPanel");
  GamePlayEvents::OnOpenGameStory().OnNext();
  EXPECT_TRUE(story->IsShow);
  EXPECT_FALSE(playThrough->IsShow);
  Run(0.5);
  // The story panel runs only the panel steps: no generator, announced after the layout wait.
  EXPECT_EQ(loadsComplete, 1);
  EXPECT_EQ(GameManager::Instance()->TimelineMode, TimelineMode::Story);
  // Opening the second panel does not close the first; both are shown from here on.
  GamePlayEvents::OnOpenGameTimeline().OnNext();
  EXPECT_TRUE(playThrough->IsShow);
  EXPECT_TRUE(story->IsShow);
}

TEST_F(Panel, AFinishedGameOpensTheHiddenPlayThroughPanelAtItsStart) {
  struct Case {
    const char* name;
    const char* panelTemplate;
    bool completed, shownBefore, shownAfter;
  };
  const Case cases[] = {
      {"finished game", "FixturePanel", true, false, true},
      {"already shown by the menu's flowchart scene", "FixturePanel", true, true, true},
      {"game going on", "FixturePanel", false, false, false},
      {"story panel", "FixtureStoryPanel", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run->Gameplay->Data->CurrentGameCompleted = c.completed;
    SetJourney(kJourney);
    auto panel = MakePanel(c.panelTemplate);
    // Shown before any frame has run, so the start step meets an open panel. Were it to call
    // Show() regardless, the toggle would hide the panel again.
    if (c.shownBefore) panel->Show();
    Run(0.1);
    EXPECT_EQ(panel->IsShow, c.shownAfter);
    Engine::GameObject::Destroy(panel->OwnerRef());
    Run(0.1);
  }
}

TEST_F(Panel, DisablingAShownPanelHidesItAndEndsItsBuild) {
  GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
  SetJourney(kJourney);
  auto panel = MakePanel();
  Run(0.1);
  panel->Show();
  Run(0.5);
  // Half a second in, the build is still under way, so switching the object off has to cancel it
  // as well as hide the panel.
  panel->Owner().SetActive(false);
  EXPECT_FALSE(panel->IsShow);
  EXPECT_FALSE(HoldsTimelineState());
  EXPECT_FALSE(panel->IsBuilding());
  // Longer than a whole build needs: a build that had survived would have announced itself by now.
  Run(2);
  EXPECT_EQ(loadsComplete, 0);
}

TEST_F(Panel, FocusOnANodeMovesTheContentOntoItOrTheFirstShownNode) {
  auto panel = OpenChart(kJourney);
  // The chart zoomed and panned: the move still ends where the scroll view's own focus would.
  panel->contentRectTransform->Owner().LocalTransform().LocalScale = {0.8f, 0.8f, 0.8f};
  panel->contentRectTransform->SetAnchoredPosition({-300, 200});
  Run(0.1);
  auto expectFocusOn = [&](const char* node, const std::function<void()>& ask) {
    SCOPED_TRACE(node);
    auto target = Engine::RectTransform::Of(TimelineInstance::FindNode(node)->Owner());
    // Taken before the move is asked for, from the zoomed and panned content, then compared with
    // where the content comes to rest.
    Engine::Vector2 expected = panel->scrollRect->GetClampedFocusPosition(*target);
    ask();
    Run(0.3);
    Engine::Vector2 content = panel->contentRectTransform->AnchoredPosition();
    EXPECT_NEAR(content.x, expected.x, 1e-3);
    EXPECT_NEAR(content.y, expected.y, 1e-3);
    // The node is then on the viewport's pivot unless the content's edge stops it.
    Engine::Vector2 centre = panel->viewportRectTransform->WorldPosition();
    if (expected.x < 0) {
      EXPECT_NEAR(target->WorldPosition().x, centre.x, 0.5);
    }
  };
  expectFocusOn("Teyra_Event1_S1", [&] { panel->FocusOnNode("Teyra_Event1_S1", TimelineInstance::FocusNodeSeconds); });
  expectFocusOn("Teyra_Prologue_S2", [] { GamePlayEvents::OnFocusNode().OnNext("Teyra_Prologue_S2"); });
  // An unknown name falls back to the first shown node, Checkpoint_Start, and logs one warning.
  expectFocusOn("Checkpoint_Start", [&] { panel->FocusOnNode("Nobody", 0.1f); });
  EXPECT_EQ(Count(Engine::LogLevel::Warning, "Focus node 'Nobody' not found, trying first active node"), 1);
  // Without its scroll view the panel cannot work out a position, so the request must end in a
  // warning and not in a crash.
  panel->scrollRect = nullptr;
  panel->FocusOnNode("Teyra_Event1_S1", 0.1f);
  EXPECT_EQ(Count(Engine::LogLevel::Warning, "ScrollRect, Content or Viewport not assigned"), 1);
}

TEST_F(Panel, AShownPanelDrawsAboveTheScreensOpenBeforeIt) {
  GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
  auto panel = MakePanel();
  Run(0.1);
  // The counter is read before Show(), which takes the panel's order from it; the order must lie
  // above this value and below the next one handed out.
  const int before = UIManager::SortingOrderCounter();
  panel->Show();
  const int order = panel->GetComponent<Engine::Canvas>()->SortingOrder();
  EXPECT_GT(order, before);
  EXPECT_GT(UIManager::TakeSortingOrder(), order) << "the next screen goes above it";
  // Closes the panel, so that the Show() after the scene change opens it again and sets its order
  // anew.
  panel->Show();
  GameManager::Instance()->CurrentScene = SceneEnum::GameTimeline;
  panel->Show();
  EXPECT_EQ(panel->GetComponent<Engine::Canvas>()->SortingOrder(), 0) << "alone in the menu's flowchart scene";
}

TEST_F(Panel, TheBuildBringsTheNewestSceneIntoView) {
  auto panel = OpenChart(kJourney);
  // No focus is asked for here: the build itself must end with the journey's last entry in view.
  auto newest = TimelineInstance::FindNode("Teyra_Event1_S2");
  ASSERT_TRUE(newest);
  auto expected = panel->scrollRect->GetClampedFocusPosition(*Engine::RectTransform::Of(newest->Owner()));
  Engine::Vector2 content = panel->contentRectTransform->AnchoredPosition();
  EXPECT_NEAR(content.x, expected.x, 1e-3);
  EXPECT_NEAR(content.y, expected.y, 1e-3);
}

}  // namespace
}  // namespace ChartTest
