// The virtual mouse's flowchart pan and zoom (synthetic drags into the shown flowchart's real
// scroll view, zoom steps into its zoom) and the gamepad's video shortcuts, on the virtual clock.
#include "VirtualMouseRig.h"

#include "core/game/GameManager.h"
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/Zoom.h"
#include "story/state/GameState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VirtualMouseTest {
namespace {

using Halfday::ActiveStateEnum;
using Halfday::GameManager;
using Halfday::SceneEnum;
using Halfday::Graph::CustomScrollRect;
using Halfday::Graph::Zoom;

// The overlay's screen as the shortcuts see it, counting what they call.
class RecordingOverlay : public Component, public Halfday::VideoShortcuts {
  HALFDAY_COMPONENT(RecordingOverlay, "Tests.RecordingOverlay")

 public:
  void SwitchPause() override { calls.push_back("SwitchPause"); }
  void Skip() override { calls.push_back("Skip"); }
  // The seconds are cut to a whole number for the text, so 5.0f reads "FastForward 5" and -5.0f
  // reads "FastForward -5".
  void FastForward(float seconds) override { calls.push_back("FastForward " + std::to_string(int(seconds))); }
  std::vector<std::string> calls;
};

// A shown flowchart: a 700 x 500 viewport over a 20000 x 20000 content that moves freely, and
// its zoom, switched off so that only the virtual mouse's steps scale the content.
struct Flowchart {
  Ref<GameObject> canvas;
  Ref<RectTransform> content;
  Ref<CustomScrollRect> view;
  Ref<Zoom> zoom;

  // Builds canvas, viewport and content as a chain of parents. The scroll view and the zoom both
  // sit on the viewport and are given the same content, so a pan shows in its anchored position
  // and a zoom step in its local scale.
  Flowchart() {
    canvas = GameObject::Create("Flowchart");
    RectTransform::Ensure(*canvas);
    canvas->AddComponent<Canvas>();
    auto viewport = GameObject::Create("Viewport", canvas);
    RectTransform::Ensure(*viewport)->SetSizeDelta({700, 500});
    auto contentObject = GameObject::Create("Content", viewport);
    content = RectTransform::Ensure(*contentObject);
    content->SetSizeDelta({20000, 20000});
    view = viewport->AddComponent<CustomScrollRect>();
    view->content = content;
    view->viewport = RectTransform::Ensure(*viewport);
    // Unrestricted, so no bound of the content cuts a drag short and the movement of each frame
    // can be compared with the speed formula.
    view->movementType = ScrollRect::MovementType::Unrestricted;
    // Without inertia the content stops where the drag ends, which the exact comparisons after a
    // release depend on.
    view->inertia = false;
    zoom = viewport->AddComponent<Zoom>();
    zoom->contentRectTransform = content;
    zoom->SetEnabled(false);
  }
  float X() const { return content->AnchoredPosition().x; }
  float Scale() const { return content->Owner().LocalTransform().LocalScale.x; }
};

TEST(FlowchartPan, AHeldStickSpeedsUpFrom15To40PixelsAFrameOverOneAndAHalfSeconds) {
  // Without a mouse there is no pointer position to start the synthetic drag from, so the whole
  // run is repeated on a rig that has none.
  for (bool withMouse : {true, false}) {
    SCOPED_TRACE(withMouse ? "with a mouse" : "without a mouse: from the last pointer");
    Rig rig({.Pad = true, .Mouse = withMouse});
    Flowchart chart;
    // The story chart's opening turns control on, as the play-through's does.
    Halfday::GamePlayEvents::OnOpenGameStory().OnNext();
    ASSERT_TRUE(rig.vm->IsInTimelineControl());
    rig.input.SetVector(*rig.pad, "rightStick", {1, 0});  // inverted: the content moves left
    std::vector<float> perFrame;
    float last = chart.X();
    for (int frame = 1; frame <= 100; ++frame) {
      rig.Frame();
      // The content moves left, so its x falls; last minus the new x gives the speed as a positive
      // number.
      perFrame.push_back(last - chart.X());
      last = chart.X();
    }
    ASSERT_TRUE(rig.vm->HasStartedDrag());
    // Frame k drags with the speed of a hold of k frames.
    for (int k : {1, 45, 90, 100}) {
      const float hold = float(k) / 60;
      // The speed goes from 15 to 40 in a straight line over 1.5 s at 60 frames a second. Frame 45
      // is 0.75 s, halfway, so 15 + 25 * 0.5 = 27.5; frame 90 is 1.5 s and gives 40; frame 100
      // stays capped at 40.
      EXPECT_NEAR(perFrame[std::size_t(k - 1)], 15 + 25 * std::min(hold / 1.5f, 1.0f), 0.01) << "frame " << k;
    }
    EXPECT_NEAR(perFrame[44], 27.5, 0.01);
    EXPECT_NEAR(perFrame[89], 40, 0.01);
    // The first frame already counts as 1/60 s of hold, which gives about 15.28, so the tolerance
    // is wider here.
    EXPECT_NEAR(perFrame[0], 15, 0.3);

    rig.input.SetVector(*rig.pad, "rightStick", {0, 0});
    rig.Frame();
    EXPECT_FALSE(rig.vm->HasStartedDrag());
    const float released = chart.X();
    rig.Frame(10);
    // Ten frames at rest have to leave the content exactly where the release left it.
    EXPECT_EQ(chart.X(), released);
    // A new hold starts slow again.
    rig.input.SetVector(*rig.pad, "rightStick", {1, 0});
    rig.Frame();
    // Back near 15 rather than 40: the release cleared the time held.
    EXPECT_NEAR(released - chart.X(), 15, 0.3);
  }
}

TEST(FlowchartPan, OnlyWhileControlIsOnAndClosingEndsTheDrag) {
  Rig rig({.Pad = true});
  Flowchart chart;
  rig.input.SetVector(*rig.pad, "rightStick", {1, 0});
  rig.Frame(5);
  EXPECT_EQ(chart.X(), 0);  // control is off at start
  // The stick is let go before control comes on, so the drag below begins with a fresh push.
  rig.input.SetVector(*rig.pad, "rightStick", {0, 0});
  rig.Frame();
  Halfday::GamePlayEvents::OnOpenGameTimeline().OnNext();
  rig.input.SetVector(*rig.pad, "rightStick", {1, 0});
  rig.Frame(3);
  EXPECT_LT(chart.X(), 0);
  Halfday::GamePlayEvents::OnCloseGameTimeline().OnNext();
  // Checked with no frame in between: closing switches control off and ends the drag within the
  // event itself.
  EXPECT_FALSE(rig.vm->IsInTimelineControl());
  EXPECT_FALSE(rig.vm->HasStartedDrag());
  const float closed = chart.X();
  // The stick is still pushed during these frames, so they also show that no new drag begins once
  // control is off.
  rig.Frame(5);
  EXPECT_EQ(chart.X(), closed);
}

TEST(FlowchartZoom, APinchStepsOncePerEventBeyondFivePixelsAndTriggersZoomEveryFrame) {
  Rig rig({.Pad = true});
  Flowchart chart;
  rig.vm->SetIsInTimelineControl(true);
  rig.input.SetTouch(*rig.touch, 0, true, {300, 300});
  rig.input.SetTouch(*rig.touch, 1, true, {400, 300});
  // This frame takes the starting distance of 100 pixels that the first step below is measured
  // against.
  rig.Frame();
  struct Step {
    const char* name;
    float finger0x;  // finger 0 moves along the line between the fingers
    float expected;
  };
  // Each row is measured from the one before, so the order matters. The fingers start 100 apart
  // and are then 105 (+5, not beyond the limit), 125 (+20, in), 115 (-10, out) and 111 (-4, too
  // little).
  const Step steps[] = {
      {"5 pixels apart: no step", 295, 0},
      {"20 apart: in", 275, 1},
      {"10 together: out", 285, -1},
      {"4 together: no step", 289, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Read again for each row, since the steps add up on the same content.
    const float before = chart.Scale();
    rig.input.SetTouch(*rig.touch, 0, true, {s.finger0x, 300});
    rig.Frame();
    EXPECT_TRUE(rig.vm->IsPinching());
    EXPECT_EQ(rig.vm->CacheZoomValue(), s.expected);
    // One step changes the scale by half a percent: times 1.005 going in, times 0.995 going out,
    // and unchanged for 0.
    EXPECT_FLOAT_EQ(chart.Scale(), before * (1 + s.expected * 0.005f));
    // Held still, the fingers zoom no further.
    rig.Frame(5);
    EXPECT_FLOAT_EQ(chart.Scale(), before * (1 + s.expected * 0.005f));
  }
  // Both fingers are lifted where they are and given a frame, so that the pinch is over before the
  // triggers are tried.
  rig.input.SetTouch(*rig.touch, 1, false, {400, 300});
  rig.input.SetTouch(*rig.touch, 0, false, {289, 300});
  rig.Frame();

  // Triggers: the value of the one changed last (left inverted), a step every frame.
  rig.input.SetAxis(*rig.pad, "leftTrigger", 1);
  rig.Frame();
  EXPECT_FALSE(rig.vm->IsPinching());
  EXPECT_FLOAT_EQ(rig.vm->CacheZoomValue(), -1);
  // The left trigger stays pulled at 1. The value becomes 0.5 and not the sum of -0.5, because the
  // trigger changed last replaces the other.
  rig.input.SetAxis(*rig.pad, "rightTrigger", 0.5f);
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.vm->CacheZoomValue(), 0.5f);
  const float held = chart.Scale();
  rig.Frame(3);
  // A held trigger steps on each of the three frames, so the factors multiply: 1.0025 cubed is
  // about 1.0075.
  EXPECT_NEAR(chart.Scale(), held * std::pow(1 + 0.5f * 0.005f, 3), 1e-5);
  rig.input.SetAxis(*rig.pad, "rightTrigger", 0);
  rig.input.SetAxis(*rig.pad, "leftTrigger", 0);
  rig.Frame();
  // Both triggers are back at 0, so the zoom value is cleared and the scale has to stay exactly as
  // it is.
  EXPECT_FALSE(rig.vm->IsZooming());
  EXPECT_EQ(rig.vm->CacheZoomValue(), 0);
  const float released = chart.Scale();
  rig.Frame(3);
  EXPECT_EQ(chart.Scale(), released);
}

TEST(FlowchartPan, TheSoftwareCursorAtTheScreenEdgePansAndLeavingTheEdgeEnds) {
  Rig rig({.Pad = true});
  Flowchart chart;
  rig.vm->SetIsInTimelineControl(true);
  rig.vm->SetCursorState(E_CursorState::Cursor);
  // Ten pixels short of the right edge of the 800 wide screen, so the stick brings the cursor to
  // the edge within the three frames below.
  rig.MoveMouse({790, 300});
  rig.input.SetVector(*rig.pad, "leftStick", {1, 0});
  rig.Frame(3);
  EXPECT_TRUE(rig.vm->HasStartedDrag());
  // Pushing right against the right edge: half the stick's length, away from the centre.
  EXPECT_NEAR(rig.vm->TimelineInputDelta().x, -0.5f, 1e-3);
  EXPECT_LT(chart.X(), 0);  // the view follows the cursor right: the content moves left
  // With the stick at rest nothing pushes against the edge any more, and one frame is enough to
  // end the drag.
  rig.input.SetVector(*rig.pad, "leftStick", {0, 0});
  rig.Frame();
  EXPECT_FALSE(rig.vm->HasStartedDrag());
}

// The rig comes first among the members, so its runtime and virtual mouse exist before the
// constructor body creates the overlay and the play manager.
struct ShortcutRig {
  Rig rig{{.Pad = true}};
  Ref<RecordingOverlay> overlay;
  Ref<CanvasGroup> group;
  Ref<Halfday::GameState> state;

  ShortcutRig() {
    auto object = GameObject::Create("UIVideoPlayer");
    // The group is on the overlay's own object, so setting its alpha is how a test shows or hides
    // the overlay.
    group = object->AddComponent<CanvasGroup>();
    overlay = object->AddComponent<RecordingOverlay>();
    auto managerObject = GameObject::Create("GamePlayManager");
    state = managerObject->AddComponent<Halfday::GameState>();
    // The manager is handed the same state object the tests keep, so a state added through it
    // reaches the shortcuts.
    managerObject->AddComponent<Halfday::GamePlayManager>()->GameState = state;
  }
  void Press(const char* control) { rig.Press(*rig.pad, control); }
};

TEST(VideoShortcuts, TheSceneTheStateTheLockAndTheOverlayChooseTheCall) {
  struct Row {
    const char* name;
    SceneEnum scene;
    bool mapOpen;  // an active state holds the game
    bool locked;   // OnLockedVideoPlayer(false): a clip never watched before
    float alpha;
    const char* control;  // pressed, or a trigger pulled to 1 ("rightTrigger", "leftTrigger")
    const char* call;     // empty: none
    bool tap;
  };
  // Read together, the rows give the rules. In play the overlay's alpha does not matter, while in
  // the flowchart scene 0.3333 is still too little. The lock stops skip and seek but not pause.
  // Seeking works in play alone, and an open map stops the shortcuts tried over it. A tap is
  // published for the calls made in play and not for those made in the flowchart scene.
  const Row rows[] = {
      {"play in the flowchart scene, overlay shown", SceneEnum::GameTimeline, false, false, 1, "leftShoulder",
       "SwitchPause", false},
      {"play in the flowchart scene at the threshold", SceneEnum::GameTimeline, false, false, 0.3333f, "leftShoulder",
       "", false},
      {"play in play", SceneEnum::GamePlay, false, false, 0, "leftShoulder", "SwitchPause", true},
      {"play in play, locked", SceneEnum::GamePlay, false, true, 0, "leftShoulder", "SwitchPause", true},
      {"play in play over the map", SceneEnum::GamePlay, true, false, 1, "leftShoulder", "", false},
      {"play in the main menu", SceneEnum::MainMenu, false, false, 1, "leftShoulder", "", false},
      {"skip in play", SceneEnum::GamePlay, false, false, 0, "rightShoulder", "Skip", true},
      {"skip in play, locked", SceneEnum::GamePlay, false, true, 1, "rightShoulder", "", false},
      {"skip in the flowchart scene", SceneEnum::GameTimeline, false, false, 1, "rightShoulder", "Skip", false},
      {"skip in the flowchart scene, locked", SceneEnum::GameTimeline, false, true, 1, "rightShoulder", "", false},
      {"seek forward in play", SceneEnum::GamePlay, false, false, 0, "rightTrigger", "FastForward 5", true},
      {"seek back in play", SceneEnum::GamePlay, false, false, 0, "leftTrigger", "FastForward -5", true},
      {"seek in play, locked", SceneEnum::GamePlay, false, true, 1, "rightTrigger", "", false},
      {"seek over the map", SceneEnum::GamePlay, true, false, 1, "rightTrigger", "", false},
      {"seek in the flowchart scene", SceneEnum::GameTimeline, false, false, 1, "rightTrigger", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new rig for each row, so calls noted and states added by one row do not reach the next.
    ShortcutRig s;
    GameManager::Instance()->CurrentScene = row.scene;
    if (row.mapOpen) s.state->AddState(ActiveStateEnum::Map);
    // The event carries the opposite of the column: false means locked, so a locked row sends
    // false.
    Halfday::GamePlayEvents::OnLockedVideoPlayer().OnNext(!row.locked);
    s.group->SetAlpha(row.alpha);
    // Taken after the setup, so that only taps from the shortcut itself are counted.
    const int tapsBefore = *s.rig.taps;
    const std::string control = row.control;
    // The triggers are axes, so they are pulled to 1 and let back to 0 by hand, a frame each, just
    // as Press does for a button.
    if (control.find("Trigger") != std::string::npos) {
      s.rig.input.SetAxis(*s.rig.pad, control, 1);
      s.rig.Frame();
      s.rig.input.SetAxis(*s.rig.pad, control, 0);
      s.rig.Frame();
    } else {
      s.Press(row.control);
    }
    // An empty text starts with its terminating zero, so a row without a call expects an empty
    // list and not a list holding one empty name.
    const std::vector<std::string> expected =
        *row.call ? std::vector<std::string>{row.call} : std::vector<std::string>{};
    EXPECT_EQ(s.overlay->calls, expected);
    EXPECT_EQ(*s.rig.taps - tapsBefore > 0, row.tap);
  }
}

TEST(VideoShortcuts, AnOverlayObjectSwitchedOffIsNotCalled) {
  ShortcutRig s;
  GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
  s.overlay->Owner().SetActive(false);
  // Searches see active objects only: the one found while it was shown is kept.
  s.overlay->Owner().SetActive(true);
  // Makes sure the overlay is still the one held before it is switched off; otherwise the empty
  // list below would prove nothing.
  ASSERT_EQ(s.rig.vm->UIVideoPlayerController(), s.overlay.get());
  s.overlay->Owner().SetActive(false);
  s.Press("leftShoulder");
  EXPECT_TRUE(s.overlay->calls.empty());
}

// A flowchart whose back button closes it, over the map's, with popups above it.
struct BackStack {
  ShortcutRig s;
  // The stack's entries are weak, so these references keep the buttons alive for the length of the
  // test.
  std::vector<Ref<Button>> buttons;
  std::vector<std::string> pressed;

  // Puts the button on the stack directly, without RegisterBackButton. The name is noted before
  // onPress runs, so pressed keeps the true order whatever the callback does to the stack or the
  // state.
  Ref<Button> Push(const std::string& name, std::function<void()> onPress) {
    auto button = s.rig.MakeButton(name, nullptr);
    button->onClick.AddListener([this, name, onPress] {
      pressed.push_back(name);
      if (onPress) onPress();
    });
    s.rig.vm->BackButtons().push_back(button);
    buttons.push_back(button);
    return button;
  }
};

TEST(OpenGameplayTimeline, TheNorthButtonOpensTheFlowchartOnlyInPlay) {
  for (SceneEnum scene : {SceneEnum::MainMenu, SceneEnum::GamePlay}) {
    ShortcutRig s;
    GameManager::Instance()->CurrentScene = scene;
    int opens = 0;
    auto sub = Halfday::GamePlayEvents::OnOpenGameTimeline().Subscribe([&](Unit) { ++opens; });
    s.Press("buttonNorth");
    EXPECT_EQ(opens, scene == SceneEnum::GamePlay ? 1 : 0);
    // The subscriber writes to a local of this loop pass, so it has to be gone before the pass
    // ends.
    sub.Dispose();
  }
}

TEST(OpenGameplayTimeline, OverAPopupItClosesNewestFirstAndAlwaysStops) {
  struct Case {
    const char* name;
    bool flowchartCloses;   // its back button removes the Timeline state at once
    bool popupReregisters;  // the popup's button puts itself back (a press that does not shorten)
    std::vector<std::string> pressed;
    bool timelineLeft;
    const char* warning;
  };
  // The stack from bottom to top is Map, Flowchart, PopupA, PopupB. In the first case pressing
  // stops once Flowchart removes the Timeline state, so Map is left alone. In the second the state
  // stays and all four are used up. In the third PopupB is back after its press, the stack is no
  // shorter, and pressing stops after one.
  const Case cases[] = {
      {"closes", true, false, {"PopupB", "PopupA", "Flowchart"}, false, ""},
      {"a state that stays: the stack runs out",
       false,
       false,
       {"PopupB", "PopupA", "Flowchart", "Map"},
       true,
       "no back button left"},
      {"a press that does not shorten", true, true, {"PopupB"}, true, "left the back-button stack as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackStack b;
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    auto state = b.s.state;
    // Pushed in the order they would be opened, since the last one pushed is the first to be
    // closed.
    b.Push("Map", nullptr);
    b.Push("Flowchart", [state, &c] {
      if (c.flowchartCloses) state->RemoveState(ActiveStateEnum::Timeline);
    });
    b.Push("PopupA", nullptr);
    VirtualMouse* vm = b.s.rig.vm.get();
    Ref<Button> popupB;
    // The callback is made before Push returns the button, so it takes popupB by reference and
    // reads it only when pressed, after the assignment is done.
    popupB = b.Push("PopupB", [vm, &popupB, &c] {
      if (c.popupReregisters) vm->BackButtons().push_back(popupB);
    });
    // This active state is what makes the north button close things here instead of opening the
    // flowchart.
    state->AddState(ActiveStateEnum::Timeline);
    // Cleared so that a warning from the setup cannot stand in for one from the press.
    b.s.rig.log.Clear();
    b.s.Press("buttonNorth");
    EXPECT_EQ(b.pressed, c.pressed);
    const auto& states = state->ActiveStates;
    EXPECT_EQ(std::find(states.begin(), states.end(), ActiveStateEnum::Timeline) != states.end(), c.timelineLeft);
    // An empty text means that the case does not look at the log.
    if (*c.warning) {
      EXPECT_TRUE(b.s.rig.log.Contains(LogLevel::Warning, c.warning));
    }
  }
}

}  // namespace
}  // namespace VirtualMouseTest
