// The virtual mouse on test devices: its state switches, the focus it keeps, the idle way back
// to navigation on the virtual clock, the multi-touch block, what publishes OnTapScreen, and
// the cursor speed from the density.
#include "VirtualMouseRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace VirtualMouseTest;

TEST(VirtualMouseStates, SwitchTable) {
  // One way into a state per row: act works on a fresh rig that has already run its first frame,
  // and expected is the state right after it.
  struct Row {
    const char* name;
    bool pad;
    std::function<void(Rig&)> act;
    E_CursorState expected;
    // Below zero means that the row makes no click target and the clicks are not compared.
    int targetClicks = -1;  // the click target's clicks, when the row makes it
  };
  const Row rows[] = {
      {"start without a gamepad", false, [](Rig&) {}, E_CursorState::Cursor},
      {"start with a gamepad", true, [](Rig&) {}, E_CursorState::Navigate},
      {"d-pad in the pointer state", true,
       [](Rig& r) {
         // With a gamepad the rig starts in Navigate, so the pointer state is set by hand to give
         // the d-pad something to leave.
         r.vm->SetCursorState(E_CursorState::Cursor);
         r.Press(*r.pad, "dpad/down");
       },
       E_CursorState::Navigate},
      {"arrow keys do not leave the pointer state", false, [](Rig& r) { r.Press(*r.keyboard, "downArrow"); },
       E_CursorState::Cursor},
      {"touch through the action hook", true,
       [](Rig& r) {
         r.input.SetTouch(*r.touch, 0, true, {100, 100});
         r.Frame();
       },
       E_CursorState::Cursor},
      {"mouse button held", true,
       [](Rig& r) {
         r.input.SetButton(*r.mouse, "rightButton", true);
         r.Frame();
       },
       E_CursorState::Cursor},
      {"pointer moved a pixel", true, [](Rig& r) { r.MoveMouse({1, 0}); }, E_CursorState::Cursor},
      {"pointer moved 0.02 pixels stays", true,
       [](Rig& r) {
         r.MoveMouse({0.02f, 0});
         // Further frames show that so small a movement does not cause a switch later on either.
         r.Frame(6);
       },
       E_CursorState::Navigate},
      // The press that leaves navigation is a click already, where the pointer is.
      {"mouse click where the pointer came to after navigating", true,
       [](Rig& r) {
         r.MakeClickTarget();
         // The target covers 100 x 100 pixels from (300, 200), so this is its middle.
         r.MoveMouse({350, 250});
         r.Press(*r.mouse, "leftButton");
       },
       E_CursorState::Cursor, 1},
      {"mouse click without a move after navigating", true,
       [](Rig& r) {
         r.MakeClickTarget();
         r.MoveMouse({350, 250});
         // Without this rest the recent movement could still count and take the state back to the
         // pointer right after the d-pad press.
         r.Frame(6);  // the pointer at rest there
         r.Press(*r.pad, "dpad/down");
         // Without this check a rig that never got back to navigation would pass the row for the
         // wrong reason.
         ASSERT_EQ(r.vm->CursorState(), E_CursorState::Navigate);
         r.Press(*r.mouse, "leftButton");
       },
       E_CursorState::Cursor, 1},
  };
  for (const Row& row : rows) {
    Rig rig({.Pad = row.pad});
    row.act(rig);
    EXPECT_EQ(rig.vm->CursorState(), row.expected) << row.name;
    if (row.targetClicks >= 0) {
      EXPECT_EQ(*rig.clicks, row.targetClicks) << row.name;
    }
  }
}

TEST(VirtualMouseStates, WithoutAMouseATouchStillSwitchesToThePointerAndCancelStillPops) {
  Rig rig({.Pad = true, .Mouse = false});
  ASSERT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);
  bool closed = false;
  Ref<Button> close = rig.MakeButton("Close", nullptr);
  close->onClick.AddListener([&] { closed = true; });
  rig.vm->BackButtons().push_back(close);
  // The finger stays down to the end of the test, so the cancel below is pressed in the pointer
  // state with a touch still held.
  rig.input.SetTouch(*rig.touch, 0, true, {100, 100});
  rig.Frame();
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);
  // The pad's east button pops the stack in the pointer state as well, not only while navigating.
  rig.Press(*rig.pad, "buttonEast");
  EXPECT_TRUE(closed);
}

TEST(VirtualMouseStates, NavigateHidesCursorsAndFocusesCursorShowsThemAndClearsTheFocus) {
  Rig rig({.Pad = true});
  EXPECT_FALSE(rig.softwareCursor->Owner().ActiveSelf());
  EXPECT_FALSE(rig.Cursor().Visible());
  EXPECT_EQ(rig.Focus(), "A");
  EXPECT_EQ(rig.Selected(), "A");
  // In navigation the UI module has no point action at all and takes move and cancel from the
  // UINav map. The pointer state below is the reverse: no move action, with click and point from
  // the VirtualMouse map.
  EXPECT_FALSE(rig.module->PointAction());
  EXPECT_EQ(rig.module->MoveAction().Action()->FullName(), "UINav/Navigate");
  EXPECT_EQ(rig.module->CancelAction().Action()->FullName(), "UINav/Cancel");

  rig.MoveMouse({40, 40});  // a gamepad and a software cursor: the software one shows
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);
  EXPECT_TRUE(rig.softwareCursor->Owner().ActiveSelf());
  EXPECT_FALSE(rig.Cursor().Visible());
  EXPECT_EQ(rig.Focus(), "none");
  EXPECT_EQ(rig.Selected(), "none");
  // The focus is cleared but A is remembered, which is what lets navigation pick up where it left
  // off.
  EXPECT_EQ(rig.vm->LastSelectedSelectable(), rig.a);
  EXPECT_FALSE(rig.module->MoveAction());
  EXPECT_EQ(rig.module->LeftClickAction().Action()->FullName(), "VirtualMouse/Click");
  EXPECT_EQ(rig.module->PointAction().Action()->FullName(), "VirtualMouse/Point");

  // Back to navigation once the pointer samples are still: the last element is focused again.
  rig.Frame(5);
  // C replaces the remembered A. A search for just any usable element could give A, so getting C
  // back shows that the remembered one is tried first.
  rig.vm->SetLastSelectedSelectable(rig.c);
  rig.Press(*rig.pad, "dpad/up");
  EXPECT_EQ(rig.Focus(), "C");
}

TEST(VirtualMouseStates, WithoutAGamepadThePointerStateShowsTheSystemCursor) {
  Rig rig;
  EXPECT_TRUE(rig.Cursor().Visible());
  EXPECT_FALSE(rig.softwareCursor->IsActiveAndEnabled());
}

TEST(VirtualMouseFocus, AnElementUnderAGroupAtTheGoldenAlphaIsNeverChosenOneAt017Is) {
  Rig rig;
  // With A switched off only B and C are left, and B is also the remembered one. Both the memory
  // and the search therefore have to pass over B, whose group is at 0.1618, to reach C at 0.17.
  rig.a->SetInteractable(false);
  rig.vm->SetLastSelectedSelectable(rig.b);  // the last one is not usable either
  rig.vm->UINav_EnsureSelection();
  EXPECT_EQ(rig.Focus(), "C");
  EXPECT_FALSE(VirtualMouse::IsUsable(rig.b));
  EXPECT_TRUE(VirtualMouse::IsUsable(rig.c));
  // The alpha is read at the time of the question, so an element stops being usable as soon as its
  // group fades to that value.
  rig.c->Owner().Parent()->GetComponent<CanvasGroup>()->SetAlpha(0.1618f);
  EXPECT_FALSE(VirtualMouse::IsUsable(rig.c));
}

TEST(VirtualMouseFocus, ADestroyedElementReadsAsNoneAndTheEventSystemsChoiceIsFollowed) {
  Rig rig({.Pad = true});
  // Selected through the event system and not through the virtual mouse, which takes it over on
  // the next frame and moves its former focus, A, to the last element.
  rig.events->SetSelectedGameObject(rig.c->OwnerRef());
  rig.Frame();
  EXPECT_EQ(rig.Focus(), "C");
  EXPECT_EQ(rig.vm->LastSelectedSelectable(), rig.a);
  // A is now only the remembered element, and C, destroyed below, is the focused one, so both
  // references are tried with an object that is gone.
  GameObject::Destroy(rig.a->OwnerRef());
  rig.Frame();
  EXPECT_FALSE(rig.vm->LastSelectedSelectable());
  GameObject::Destroy(rig.c->OwnerRef());
  rig.Frame();
  EXPECT_EQ(rig.Focus(), "none");
  rig.Press(*rig.pad, "dpad/down");  // navigating finds a usable element again
  EXPECT_EQ(rig.Focus(), "none") << "only B is left, under the golden alpha";
}

TEST(VirtualMouseIdle, BackToNavigateThreeSecondsAfterThePointerStoppedOnlyWithTheStickAtRest) {
  Rig rig({.Pad = true});
  rig.MoveMouse({200, 200});
  ASSERT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);
  ASSERT_TRUE(rig.vm->IdleCountdownRunning());
  // Steps of 0.1 s bring the clock just short of the three seconds; the two after them carry it to
  // 3.1 s and past the limit.
  rig.runtime.TickFrames(29, 0.1);  // 2.9 s
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);
  rig.runtime.TickFrames(2, 0.1);
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);

  // The stick held when the time is up: the countdown ends without a switch.
  rig.MoveMouse({300, 300});
  rig.input.SetVector(*rig.pad, "leftStick", {0, 0.8f});
  // 3.5 s, well past the limit, with the stick held the whole time.
  rig.runtime.TickFrames(35, 0.1);
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);
  EXPECT_FALSE(rig.vm->IdleCountdownRunning());
  // Its release starts the countdown again.
  rig.input.SetVector(*rig.pad, "leftStick", {0, 0});
  // The release has to be seen by a frame before the countdown can run again.
  rig.Frame();
  EXPECT_TRUE(rig.vm->IdleCountdownRunning());
  // A full 3.1 s again: the time that passed while the stick was held does not count.
  rig.runtime.TickFrames(31, 0.1);
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);
}

TEST(VirtualMouseIdle, HeldMouseButtonsAndTouchesCancelTheCountdownAndATouchEndRestartsIt) {
  Rig rig({.Pad = true});
  rig.MoveMouse({200, 200});
  rig.input.SetButton(*rig.mouse, "leftButton", true);
  rig.Frame();
  EXPECT_FALSE(rig.vm->IdleCountdownRunning());
  // Four seconds with the button down are longer than the countdown, so one still running would
  // have switched the state.
  rig.runtime.TickFrames(40, 0.1);
  rig.input.SetButton(*rig.mouse, "leftButton", false);
  // Another four seconds after the release and still the pointer state: letting go of a mouse
  // button does not start the countdown again, unlike the end of a touch below.
  rig.runtime.TickFrames(40, 0.1);
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);

  rig.input.SetTouch(*rig.touch, 0, true, {50, 50});
  rig.Frame();
  EXPECT_FALSE(rig.vm->IdleCountdownRunning());
  rig.input.SetTouch(*rig.touch, 0, false, {50, 50});
  rig.Frame();
  // The end of the touch is enough by itself; the pointer has not moved since.
  EXPECT_TRUE(rig.vm->IdleCountdownRunning());
  rig.runtime.TickFrames(31, 0.1);
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);
}

TEST(VirtualMouseTouch, AfterSeveralFingersThePointerSwitchWaitsForAFreshTouchAndTheWarpForAStickFrame) {
  Rig rig({.Pad = true});
  rig.input.SetTouch(*rig.touch, 0, true, {100, 100});
  rig.input.SetTouch(*rig.touch, 1, true, {300, 100});
  rig.Frame();
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);
  rig.input.SetTouch(*rig.touch, 0, false, {100, 100});
  rig.input.SetTouch(*rig.touch, 1, false, {300, 100});
  rig.Frame();
  // The d-pad still switches to navigation after several fingers. It is the way back to the
  // pointer that is blocked.
  rig.Press(*rig.pad, "dpad/left");
  ASSERT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);

  rig.MoveMouse({400, 400});  // blocked
  // The extra frames show that the movement is ignored for good and not merely handled late.
  rig.Frame(6);
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);

  // The first stick frame without fingers only clears the multi-touch mark; the next warps.
  const int warps = rig.Cursor().WarpCount();
  rig.input.SetVector(*rig.pad, "leftStick", {0.9f, 0});
  rig.Frame();
  EXPECT_EQ(rig.Cursor().WarpCount(), warps);
  rig.Frame();
  EXPECT_EQ(rig.Cursor().WarpCount(), warps + 1);
  rig.input.SetVector(*rig.pad, "leftStick", {0, 0});
  rig.Frame();

  // A fresh single touch lifts the block.
  rig.input.SetTouch(*rig.touch, 0, true, {120, 120});
  // The touch lifts the block and also switches to the pointer state, so another d-pad press is
  // needed before the mouse movement can be tried from navigation.
  rig.Frame();
  rig.input.SetTouch(*rig.touch, 0, false, {120, 120});
  rig.Frame();
  rig.Press(*rig.pad, "dpad/left");
  ASSERT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);
  // The same kind of movement that was ignored above now switches at once.
  rig.MoveMouse({10, 10});
  EXPECT_EQ(rig.vm->CursorState(), E_CursorState::Cursor);
}

TEST(VirtualMouseTouch, TheStickMovesTheWarpedPointerClampedToTheScreenAndPansAtTheEdge) {
  Rig rig({.Pad = true});
  // Ten pixels from the right edge of an 800 pixel screen, so a full push goes over it within the
  // three frames below.
  rig.MoveMouse({790, 300});
  rig.input.SetVector(*rig.pad, "leftStick", {1, 0});
  rig.Frame(3);
  ASSERT_TRUE(rig.Cursor().LastWarp());
  // The warp stops at 800 on the screen's edge, and y keeps its 300 because the stick has no
  // vertical part.
  EXPECT_EQ(rig.Cursor().LastWarp()->x, 800);
  EXPECT_FLOAT_EQ(rig.Cursor().LastWarp()->y, 300);
  // The push against the edge becomes a pan to the right, with nothing up or down.
  EXPECT_GT(rig.vm->vrPanDelta.x, 0);
  EXPECT_FLOAT_EQ(rig.vm->vrPanDelta.y, 0);
}

TEST(VirtualMouseTaps, PressesPublishOnTapScreenButCancelAndSubmitDoNot) {
  struct Row {
    const char* name;
    bool pad;
    std::function<void(Rig&)> act;
    bool taps;
  };
  // The held button and the touch are looked at after a single frame, without a release, so the
  // press itself has to publish. Cancel and submit are tried from both the keyboard and the pad,
  // because each has a binding on both.
  const Row rows[] = {
      {"mouse button held", false,
       [](Rig& r) {
         r.input.SetButton(*r.mouse, "leftButton", true);
         r.Frame();
       },
       true},
      {"touch begins", false,
       [](Rig& r) {
         r.input.SetTouch(*r.touch, 0, true, {5, 5});
         r.Frame();
       },
       true},
      {"navigate", true, [](Rig& r) { r.Press(*r.pad, "dpad/down"); }, true},
      {"click", false, [](Rig& r) { r.Press(*r.keyboard, "space"); }, true},
      {"cancel by escape", false, [](Rig& r) { r.Press(*r.keyboard, "escape"); }, false},
      {"cancel by the pad's east button", true, [](Rig& r) { r.Press(*r.pad, "buttonEast"); }, false},
      {"submit by enter", true, [](Rig& r) { r.Press(*r.keyboard, "enter"); }, false},
      {"submit by the pad's south button", true, [](Rig& r) { r.Press(*r.pad, "buttonSouth"); }, false},
  };
  for (const Row& row : rows) {
    Rig rig({.Pad = row.pad});
    *rig.taps = 0;
    row.act(rig);
    // Only whether a tap was published counts, not how often; the number is printed when a row
    // fails.
    EXPECT_EQ(*rig.taps > 0, row.taps) << row.name << ": " << *rig.taps;
  }
}

TEST(VirtualMouseSpeed, TheDensityGivesTheSpeedAndAnUnknownOneKeepsTwentyFive) {
  struct Row {
    float dpi;
    float speed;
  };
  // Zero, negative, not a number and infinite all count as unknown and keep 25. The last row has a
  // real density: 800 pixels of width / 100 * 1.25 gives a speed of 10.
  const Row rows[] = {{0, 25}, {-3, 25}, {NAN, 25}, {INFINITY, 25}, {100, 800 / 100.0f * 1.25f}};
  for (const Row& row : rows) {
    // Set before the rig is made, because the virtual mouse starts inside the rig's constructor
    // and the speed is checked without another frame.
    Screen::SetDpi(row.dpi);
    Rig rig;
    EXPECT_FLOAT_EQ(rig.vm->cursorSpeed, row.speed) << row.dpi;
  }
  // The density belongs to Screen and outlives the rigs, so the 100 of the last row would
  // otherwise carry over into later tests.
  Screen::SetDpi(0);
}

}  // namespace
