// The in-play flowchart buttons from their shipped template and pool, on the virtual clock,
// beside a stand-in panel that answers the hub as the flowchart panel does: it opens on
// OnOpenGameTimeline or OnOpenGameStory, and OnBackTimeline closes an open one with
// OnCloseGameTimeline. Its load report (OnTimelineLoadComplete) is sent by each case.
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "engine/ui/Button.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "screens/opentimeline/UIOpenTimeline.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Halfday;

namespace {

// What the flowchart panel does on the hub, and the hub's traffic in order.
struct StandInPanel {
  std::string open;            // "", "timeline" or "story"
  bool reportsOnOpen = false;  // as the story screen does when it is enabled
  std::vector<std::string> events;
  DisposableList subscriptions;

  StandInPanel() {
    subscriptions.Add(GamePlayEvents::OnBackTimeline().Subscribe([this](Unit) {
      events.push_back("back");
      if (open.empty()) return;
      open.clear();
      GamePlayEvents::OnCloseGameTimeline().OnNext({});
    }));
    subscriptions.Add(GamePlayEvents::OnCloseGameTimeline().Subscribe([this](Unit) { events.push_back("close"); }));
    subscriptions.Add(GamePlayEvents::OnOpenGameTimeline().Subscribe([this](Unit) {
      events.push_back("open timeline");
      open = "timeline";
    }));
    subscriptions.Add(GamePlayEvents::OnOpenGameStory().Subscribe([this](Unit) {
      events.push_back("open story");
      open = "story";
      if (reportsOnOpen) GamePlayEvents::OnTimelineLoadComplete().OnNext({});
    }));
  }
  // The panel's back button.
  void Close() {
    open.clear();
    GamePlayEvents::OnCloseGameTimeline().OnNext({});
  }
};

// The overlay as play takes it from its pool, in a runtime of its own.
struct World {
  TestSupport::ShippedUIPools pools;
  Ref<GameObject> object;
  Ref<UIOpenTimeline> screen;
  Ref<AutoHideCanvas> autoHide;
  StandInPanel panel;
  double start = 0;

  World() {
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    pools.LoadUI();
    object = pools.Pools->Get("UIOpenTimeline");
    if (!object) return;
    screen = object->GetComponent<UIOpenTimeline>();
    autoHide = object->GetComponent<AutoHideCanvas>();
    pools.Runtime().Tick(1.0 / 60);
    start = Now();
  }
  bool Ready() const { return screen && autoHide && Alive(screen->_timelineObject) && Alive(screen->_storyObject); }

  double Now() { return pools.Runtime().Time().Time; }
  // Runs frames until t seconds after the start.
  void RunTo(double t) {
    while (Now() - start < t - 1e-9) pools.Runtime().Tick(1.0 / 60);
  }
  std::string Buttons() const {
    return std::string(screen->_timelineObject->ActiveSelf() ? "T" : "-") +
           (screen->_storyObject->ActiveSelf() ? "S" : "-");
  }
  // The button's scene-data binding, as a click runs it.
  static void Click(const Ref<GameObject>& button) { button->GetComponent<Button>()->onClick.Invoke(); }
  float Alpha() const { return screen->CanvasGroup()->Alpha(); }
};

enum class Act {
  ReportOnOpen,
  ClickTimeline,
  ClickStory,
  Loaded,
  Close,
  Deactivate,
  Activate,
  DisableScreen,
  EnableScreen,
  Check
};

struct Step {
  double at;
  Act act;
  const char* buttons;  // after the step: T the play-through button shown, S the story button
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(OpenTimeline, ButtonsReturnHalfASecondAfterTheOtherModeLoaded) {
  using A = Act;
  const std::vector<Case> cases = {
      {"play-through: the story button returns 0.5 s after the load",
       {{0, A::Check, "TS"},
        {0.1, A::ClickTimeline, "--"},
        {0.4, A::Loaded, "--"},
        {0.85, A::Check, "--"},
        {0.95, A::Check, "-S"},
        {3, A::Check, "-S"}}},
      {"story: the play-through button returns",
       {{0.1, A::ClickStory, "--"}, {0.2, A::Loaded, "--"}, {0.75, A::Check, "T-"}}},
      {"without a load report nothing returns", {{0.1, A::ClickTimeline, "--"}, {5, A::Check, "--"}}},
      {"a report with no press pending does nothing", {{0.1, A::Loaded, "TS"}, {1, A::Check, "TS"}}},
      {"closing brings both back at once, also inside the wait",
       {{0.1, A::ClickTimeline, "--"}, {0.2, A::Loaded, "--"}, {0.4, A::Close, "TS"}, {1, A::Check, "TS"}}},
      {"switching modes: the story opens with both hidden, then the play-through returns",
       {{0.1, A::ClickTimeline, "--"},
        {0.2, A::Loaded, "--"},
        {0.8, A::Check, "-S"},
        {1, A::ClickStory, "--"},
        {1.1, A::Loaded, "--"},
        {1.65, A::Check, "T-"}}},
      {"a press inside the other's return stops it",
       {{0.1, A::ClickTimeline, "--"},
        {0.2, A::Loaded, "--"},
        {0.4, A::ClickStory, "--"},
        {0.8, A::Check, "--"},
        {1, A::Loaded, "--"},
        {1.55, A::Check, "T-"}}},
      {"each later report of the opened mode returns the button again (the story reports on enable)",
       {{0.1, A::ClickStory, "--"},
        {0.2, A::Loaded, "--"},
        {0.75, A::Check, "T-"},
        {0.8, A::Close, "TS"},
        {0.9, A::ClickTimeline, "--"},
        {1.0, A::Loaded, "--"},
        {1.55, A::Check, "-S"}}},
      {"returned to its pool mid-wait: nothing returns, later reports are not heard",
       {{0.1, A::ClickTimeline, "--"},
        {0.2, A::Loaded, "--"},
        {0.4, A::Deactivate, "--"},
        {0.5, A::Activate, "--"},
        {1, A::Check, "--"},
        {1.1, A::Loaded, "--"},
        {2, A::Check, "--"}}},
      {"the screen disabled mid-wait: the same",
       {{0.1, A::ClickStory, "--"},
        {0.2, A::Loaded, "--"},
        {0.4, A::DisableScreen, "--"},
        {0.5, A::EnableScreen, "--"},
        {1, A::Check, "--"},
        {1.1, A::Loaded, "--"},
        {2, A::Check, "--"}}},
      {"a report inside the open counts",
       {{0, A::ReportOnOpen, "TS"}, {0.1, A::ClickStory, "--"}, {0.55, A::Check, "--"}, {0.65, A::Check, "T-"}}},
      {"a pooled overlay hears no report",
       {{0.1, A::ClickTimeline, "--"},
        {0.2, A::Deactivate, "--"},
        {0.3, A::Loaded, "--"},
        {1, A::Activate, "--"},
        {1.5, A::Check, "--"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    ASSERT_TRUE(w.Ready());
    for (const auto& step : c.steps) {
      SCOPED_TRACE(step.at);
      w.RunTo(step.at);
      switch (step.act) {
        case A::ReportOnOpen: w.panel.reportsOnOpen = true; break;
        case A::ClickTimeline: World::Click(w.screen->_timelineObject); break;
        case A::ClickStory: World::Click(w.screen->_storyObject); break;
        case A::Loaded: GamePlayEvents::OnTimelineLoadComplete().OnNext({}); break;
        case A::Close: w.panel.Close(); break;
        case A::Deactivate: w.object->SetActive(false); break;
        case A::Activate: w.object->SetActive(true); break;
        case A::DisableScreen: w.screen->SetEnabled(false); break;
        case A::EnableScreen: w.screen->SetEnabled(true); break;
        case A::Check: break;
      }
      EXPECT_EQ(w.Buttons(), step.buttons);
    }
  }
}

TEST(OpenTimeline, APressClosesTheOpenFlowchartBeforeItOpensItsOwn) {
  World w;
  ASSERT_TRUE(w.Ready());
  World::Click(w.screen->_timelineObject);
  EXPECT_EQ(w.panel.events, (std::vector<std::string>{"back", "open timeline"}));
  w.panel.events.clear();
  // The panel's close brings both back inside the press; the press hides them after it.
  World::Click(w.screen->_storyObject);
  EXPECT_EQ(w.panel.events, (std::vector<std::string>{"back", "close", "open story"}));
  EXPECT_EQ(w.panel.open, "story");
  EXPECT_EQ(w.Buttons(), "--");
}

TEST(OpenTimeline, TheOverlayAutoHidesExceptWhileTheMapPinsIt) {
  World w;
  ASSERT_TRUE(w.Ready());
  w.RunTo(0.1);
  EXPECT_FLOAT_EQ(w.Alpha(), 1);
  w.RunTo(4.5);  // 3 s, then a 1 s fade
  EXPECT_LT(w.Alpha(), 0.01f);
  GamePlayEvents::OnTapScreen().OnNext({});
  w.RunTo(4.6);
  EXPECT_FLOAT_EQ(w.Alpha(), 1);

  // The map opens: pinned, and taps leave it up.
  GamePlayEvents::OnForceShow().OnNext({});
  EXPECT_FALSE(w.autoHide->Enabled());
  w.RunTo(12);
  GamePlayEvents::OnTapScreen().OnNext({});
  w.RunTo(20);
  EXPECT_FLOAT_EQ(w.Alpha(), 1);

  // Released: it hides again 3 s and a fade later.
  GamePlayEvents::OnAutoHideActive().OnNext({});
  EXPECT_TRUE(w.autoHide->Enabled());
  w.RunTo(22.5);
  EXPECT_FLOAT_EQ(w.Alpha(), 1);
  w.RunTo(24.5);
  EXPECT_LT(w.Alpha(), 0.01f);

  // Pinned while hidden: it shows at once.
  GamePlayEvents::OnForceShow().OnNext({});
  w.RunTo(24.6);
  EXPECT_FLOAT_EQ(w.Alpha(), 1);
  GamePlayEvents::OnAutoHideActive().OnNext({});

  // Back in its pool it no longer follows the map: taken again, it hides as before.
  w.pools.Pools->ReturnToPool(w.object);
  GamePlayEvents::OnForceShow().OnNext({});
  w.object->SetActive(true);
  EXPECT_TRUE(w.autoHide->Enabled());
  w.RunTo(24.7);
  EXPECT_FLOAT_EQ(w.Alpha(), 1);
  w.RunTo(29);
  EXPECT_LT(w.Alpha(), 0.01f);
}

}  // namespace
