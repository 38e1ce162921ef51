// What the shipped action asset makes of the devices, at control level: each case sets
// controls, runs one frame and lists every phase change of that frame in order.
#include "InputFixture.h"

#include <functional>

namespace {

using InputTest::Rig;
using V = Engine::Vector2;

// An action with a single axis has its value in X and leaves Y at 0.
struct Expected {
  const char* Action;
  float X, Y;
};

// An empty Before means the case starts from untouched controls. Events must list the whole frame,
// while Values names only the actions worth checking, so a value left out is not verified.
struct Case {
  const char* Name;
  std::function<void(Rig&)> Before;  // its frame's changes are not checked
  std::function<void(Rig&)> Act;
  std::vector<std::string> Events;
  std::vector<Expected> Values = {};  // the actions' values after the frame
};

// Several actions can listen to one control, so one press often lists events from more than one
// map. Some actions report Started and then Performed, while others, such as VirtualMouse/Click,
// report Performed alone.
TEST(ActionConsequences, EachControlReachesTheActionsItFeeds) {
  const std::vector<Case> cases = {
      {"escape pauses and cancels the pointer state in one frame",
       nullptr,
       [](Rig& r) { r._input.SetButton(*r.keyboard, "escape", true); },
       {"Default/Pause Started", "Default/Pause Performed", "VirtualMouse/Cancel Started",
        "VirtualMouse/Cancel Performed"}},
      {"releasing escape cancels both",
       [](Rig& r) { r._input.SetButton(*r.keyboard, "escape", true); },
       [](Rig& r) { r._input.SetButton(*r.keyboard, "escape", false); },
       {"Default/Pause Canceled", "VirtualMouse/Cancel Canceled"}},
      {"the pad's east button cancels in both states",
       nullptr,
       [](Rig& r) { r._input.SetButton(*r.pad, "buttonEast", true); },
       {"VirtualMouse/Cancel Started", "VirtualMouse/Cancel Performed", "UINav/Cancel Started",
        "UINav/Cancel Performed"}},
      {"the pad's south button clicks and submits",
       nullptr,
       [](Rig& r) { r._input.SetButton(*r.pad, "buttonSouth", true); },
       {"VirtualMouse/Click Performed", "UINav/Submit Started", "UINav/Submit Performed"}},
      {"return submits",
       nullptr,
       [](Rig& r) { r._input.SetButton(*r.keyboard, "enter", true); },
       {"UINav/Submit Started", "UINav/Submit Performed"}},
      {"keypad enter submits",
       nullptr,
       [](Rig& r) { r._input.SetButton(*r.keyboard, "numpadEnter", true); },
       {"UINav/Submit Started", "UINav/Submit Performed"}},
      {"space clicks, and its release is passed through too",
       nullptr,
       [](Rig& r) {
         // Both changes fall within one frame and each still gives its own event. Looking only at
         // the state at the end of the frame would show the key up and no click.
         r._input.SetButton(*r.keyboard, "space", true);
         r._input.SetButton(*r.keyboard, "space", false);
       },
       {"VirtualMouse/Click Performed", "VirtualMouse/Click Performed"}},
      {"a touch press clicks (paths ignore case)",
       nullptr,
       [](Rig& r) {
         // This single call gives five phase changes over three actions, and their order is part
         // of the check.
         r._input.SetTouch(*r.touch, 0, true, {10, 20});
       },
       {"UINav/Point Performed", "VirtualMouse/Point Started", "VirtualMouse/Point Performed", "UINav/Point Performed",
        "VirtualMouse/Click Performed"},
       {{"VirtualMouse/Point", 10, 20}}},
      {"start pauses, the north button opens the flowchart",
       nullptr,
       [](Rig& r) {
         // The events follow the order of these two calls, so swapping them would change the
         // expected list.
         r._input.SetButton(*r.pad, "start", true);
         r._input.SetButton(*r.pad, "buttonNorth", true);
       },
       {"Default/Pause Started", "Default/Pause Performed", "Default/OpenGameplayTimeline Started",
        "Default/OpenGameplayTimeline Performed"}},
      {"the shoulders skip and play",
       nullptr,
       [](Rig& r) {
         r._input.SetButton(*r.pad, "rightShoulder", true);
         r._input.SetButton(*r.pad, "leftShoulder", true);
       },
       {"Default/SkipVDO Started", "Default/SkipVDO Performed", "Default/PlayVDO Started",
        "Default/PlayVDO Performed"}},
      {"both triggers: seek takes the right one, zoom the one changed last",
       [](Rig& r) { r._input.SetAxis(*r.pad, "rightTrigger", 0.8f); },
       [](Rig& r) { r._input.SetAxis(*r.pad, "leftTrigger", 1.0f); },
       {"Timeline/Zoom Performed"},
       {{"Default/SeekVDO", 0.8f, 0}, {"Timeline/Zoom", -1, 0}}},
      {"zoom goes back to the right trigger when it changes again",
       [](Rig& r) {
         // The left trigger changes last here, so zoom stands at -1 before the checked frame.
         // Moving the right one to 0.6 then takes zoom over, although the left is still held
         // further down. SeekVDO follows the right trigger from 0.8 to 0.6 without a phase change
         // of its own.
         r._input.SetAxis(*r.pad, "rightTrigger", 0.8f);
         r._input.SetAxis(*r.pad, "leftTrigger", 1.0f);
       },
       [](Rig& r) { r._input.SetAxis(*r.pad, "rightTrigger", 0.6f); },
       {"Timeline/Zoom Performed"},
       {{"Default/SeekVDO", 0.6f, 0}, {"Timeline/Zoom", 0.6f, 0}}},
      {"the left trigger alone seeks back",
       nullptr,
       [](Rig& r) { r._input.SetAxis(*r.pad, "leftTrigger", 0.7f); },
       {"Default/SeekVDO Started", "Default/SeekVDO Performed", "Timeline/Zoom Started", "Timeline/Zoom Performed"},
       {{"Default/SeekVDO", -0.7f, 0}, {"Timeline/Zoom", -0.7f, 0}}},
      {"a trigger below the press point zooms but does not seek",
       nullptr,
       [](Rig& r) { r._input.SetAxis(*r.pad, "rightTrigger", 0.3f); },
       {"Timeline/Zoom Started", "Timeline/Zoom Performed"},
       {{"Timeline/Zoom", 0.3f, 0}}},
      {"one finger does not zoom",
       nullptr,
       [](Rig& r) {
         // The same events as for any first touch: no zoom action is among them, so one contact is
         // not enough to start it.
         r._input.SetTouch(*r.touch, 0, true, {100, 200});
       },
       {"UINav/Point Performed", "VirtualMouse/Point Started", "VirtualMouse/Point Performed", "UINav/Point Performed",
        "VirtualMouse/Click Performed"}},
      {"a second finger pinches: zoom while it is down",
       [](Rig& r) {
         // The first finger goes down in the unchecked frame, which keeps its point and click
         // events out of the list.
         r._input.SetTouch(*r.touch, 0, true, {100, 200});
       },
       [](Rig& r) {
         // Zoom reports (100, 200), the position of the first finger, and not the second finger's
         // place or the 200 units between them. The second finger also performs UINav/Point but
         // leaves VirtualMouse/Point and the click alone.
         r._input.SetTouch(*r.touch, 1, true, {300, 200});
       },
       {"UINav/Point Performed", "Timeline/Zoom Started", "Timeline/Zoom Performed"},
       {{"Timeline/Zoom", 100, 200}}},
      {"lifting the second finger ends the pinch",
       [](Rig& r) {
         r._input.SetTouch(*r.touch, 0, true, {100, 200});
         r._input.SetTouch(*r.touch, 1, true, {300, 200});
       },
       [](Rig& r) {
         // The finger lifts where it was pressed and the first one stays down, so the end of the
         // zoom is the only change.
         r._input.SetTouch(*r.touch, 1, false, {300, 200});
       },
       {"Timeline/Zoom Canceled"}},
      {"d-pad up navigates and switches to navigation",
       nullptr,
       [](Rig& r) { r._input.SetButton(*r.pad, "dpad/up", true); },
       {"VirtualMouse/SwitchToUINav Started", "VirtualMouse/SwitchToUINav Performed", "UINav/Navigate Started",
        "UINav/Navigate Performed"},
       {{"UINav/Navigate", 0, 1}}},
      {"d-pad up and right navigate diagonally",
       [](Rig& r) { r._input.SetButton(*r.pad, "dpad/up", true); },
       [](Rig& r) { r._input.SetButton(*r.pad, "dpad/right", true); },
       {"UINav/Navigate Performed"},
       {{"UINav/Navigate", 1, 1}}},
      {"arrow keys navigate, digital and normalised",
       nullptr,
       [](Rig& r) {
         // The first key starts the action at (-1, 0), and the second changes its value, which
         // adds one more Performed. Two keys together are scaled to length 1, so each axis is 1 /
         // sqrt(2) = 0.7071, unlike the d-pad above, which gives a full 1 on both.
         r._input.SetButton(*r.keyboard, "leftArrow", true);
         r._input.SetButton(*r.keyboard, "downArrow", true);
       },
       {"UINav/Navigate Started", "UINav/Navigate Performed", "UINav/Navigate Performed"},
       {{"UINav/Navigate", -0.70710678f, -0.70710678f}}},
      {"a joystick's stick navigates",
       nullptr,
       [](Rig& r) {
         // The stick is read as a direction that is either on or off, so 0.9 comes out as 1.
         r._input.SetVector(*r.joystick, "stick", {0, 0.9f});
       },
       {"UINav/Navigate Started", "UINav/Navigate Performed"},
       {{"UINav/Navigate", 0, 1}}},
      {"w and d move the pointer diagonally at 0.7071",
       nullptr,
       [](Rig& r) {
         // Two calls in one frame give two Performed events, one for each step of the value: first
         // straight up, then the diagonal.
         r._input.SetButton(*r.keyboard, "w", true);
         r._input.SetButton(*r.keyboard, "d", true);
       },
       {"VirtualMouse/Move Started", "VirtualMouse/Move Performed", "VirtualMouse/Move Performed"},
       {{"VirtualMouse/Move", 0.70710678f, 0.70710678f}}},
      {"the left stick inside the dead zone does nothing",
       nullptr,
       [](Rig& r) {
         // The length of this vector is about 0.112. The rescaled cases below fit a dead zone that
         // ends at 0.125, so the stick counts as resting and no phase changes.
         r._input.SetVector(*r.pad, "leftStick", {0.1f, 0.05f});
       },
       {}},
      {"the left stick between the bounds is rescaled",
       nullptr,
       [](Rig& r) {
         // The expected values fit a linear rescale between 0.125 and 0.925: (0.525 - 0.125) / 0.8
         // = 0.5.
         r._input.SetVector(*r.pad, "leftStick", {0.525f, 0});
       },
       {"VirtualMouse/Move Started", "VirtualMouse/Move Performed"},
       {{"VirtualMouse/Move", 0.5f, 0}}},
      {"the left stick past the outer bound is full",
       nullptr,
       [](Rig& r) {
         // A deflection of 0.95 lies beyond 0.925, so the result is held at length 1 and keeps its
         // sign.
         r._input.SetVector(*r.pad, "leftStick", {0, -0.95f});
       },
       {"VirtualMouse/Move Started", "VirtualMouse/Move Performed"},
       {{"VirtualMouse/Move", 0, -1}}},
      {"the dead zone is radial: a diagonal keeps its direction",
       nullptr,
       [](Rig& r) {
         // The length is 0.5, which rescales to (0.5 - 0.125) / 0.8 = 0.46875. Multiplied by the
         // direction (0.6, 0.8) that gives (0.28125, 0.375). Rescaling each axis by itself would
         // give about (0.219, 0.344) and bend the direction.
         r._input.SetVector(*r.pad, "leftStick", {0.3f, 0.4f});
       },
       {"VirtualMouse/Move Started", "VirtualMouse/Move Performed"},
       {{"VirtualMouse/Move", 0.28125f, 0.375f}}},
      {"the left stick back in the dead zone cancels the move",
       [](Rig& r) {
         r._input.SetVector(*r.pad, "leftStick", {0.8f, 0});
       },
       [](Rig& r) {
         // The stick is not quite centred, but 0.1 is inside the dead zone, and that alone ends
         // the move.
         r._input.SetVector(*r.pad, "leftStick", {0.1f, 0});
       },
       {"VirtualMouse/Move Canceled"}},
      {"the right stick pans the video and, inverted, the flowchart",
       nullptr,
       [](Rig& r) {
         // Both actions rescale 0.525 to 0.5 as the left stick does, and Timeline/Pan then flips
         // the sign.
         r._input.SetVector(*r.pad, "rightStick", {0.525f, 0});
       },
       {"Default/VRPan Started", "Default/VRPan Performed", "Timeline/Pan Started", "Timeline/Pan Performed"},
       {{"Default/VRPan", 0.5f, 0}, {"Timeline/Pan", -0.5f, 0}}},
      {"the mouse points in both states",
       nullptr,
       [](Rig& r) {
         // One position feeds both maps, but only VirtualMouse/Point has a Started phase;
         // UINav/Point reports each change as Performed.
         r._input.SetVector(*r.mouse, "position", {5, 6});
       },
       {"VirtualMouse/Point Started", "VirtualMouse/Point Performed", "UINav/Point Performed"},
       {{"VirtualMouse/Point", 5, 6}, {"UINav/Point", 5, 6}}},
      {"the mouse wheel and buttons pass through",
       nullptr,
       [](Rig& r) {
         // Four separate controls are set, and each gives exactly one Performed, in the order of
         // the calls.
         r._input.SetVector(*r.mouse, "scroll", {0, -1});
         r._input.SetButton(*r.mouse, "rightButton", true);
         r._input.SetButton(*r.mouse, "middleButton", true);
         r._input.SetButton(*r.mouse, "leftButton", true);
       },
       {"UINav/ScrollWheel Performed", "UINav/RightClick Performed", "UINav/MiddleClick Performed",
        "VirtualMouse/Click Performed"}},
      {"keys no action uses reach none", nullptr, [](Rig& r) { r._input.SetButton(*r.keyboard, "q", true); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case gets a new rig, so no held button or finger carries over from the one before.
    Rig rig;
    // Runs a frame with no control set and drops its events, so anything reported at start-up
    // stays out of the checked list.
    rig.Frame();
    if (c.Before) {
      c.Before(rig);
      rig.Frame();
    }
    c.Act(rig);
    // Act only sets controls; the phase changes come from running the frame. The lists are
    // compared whole, so an extra, missing or reordered event fails, and an empty list demands a
    // silent frame.
    EXPECT_EQ(rig.Frame(), c.Events);
    for (const Expected& e : c.Values) {
      const Engine::Input::InputValue& v = rig.Action(e.Action).Value();
      // The tolerance absorbs float rounding in the normalised and rescaled values, such as
      // 0.70710678.
      EXPECT_NEAR(v.x, e.X, 1e-4) << e.Action << " " << InputTest::Show(v);
      EXPECT_NEAR(v.y, e.Y, 1e-4) << e.Action << " " << InputTest::Show(v);
    }
  }
}

}  // namespace
