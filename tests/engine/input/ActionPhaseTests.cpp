// Phases over time: enabling and the initial-state check, quick presses, unplugged devices,
// disabling, the hooks and the acting device.
#include "InputFixture.h"

namespace {

using InputTest::Rig;

// Only an action that asks for an initial-state check may react to a control that was already
// held; the others need a fresh press.
TEST(ActionPhases, TheInitialStateCheckActsOnControlsHeldBeforeTheMapIsEnabled) {
  Rig rig;
  // The rig enables every map in its constructor, so the asset is switched off before any control
  // moves.
  rig._asset->Disable();
  rig.Frame();
  rig._input.SetVector(*rig.pad, "leftStick", {0, 0.95f});  // Move checks its initial state
  rig._input.SetButton(*rig.keyboard, "escape", true);      // Pause and Cancel do not
  EXPECT_EQ(rig.Frame(), std::vector<std::string>{});
  rig._asset->Enable();
  EXPECT_EQ(rig.Frame(), (std::vector<std::string>{"VirtualMouse/Move Started", "VirtualMouse/Move Performed"}));
  EXPECT_EQ(rig.Action("VirtualMouse/Move").ActiveDevice(), rig.pad);
  EXPECT_FALSE(rig.Action("Default/Pause").IsPressed());
  // The held escape key acts only once pressed again.
  rig._input.SetButton(*rig.keyboard, "escape", false);
  EXPECT_EQ(rig.Frame(), std::vector<std::string>{});
  rig._input.SetButton(*rig.keyboard, "escape", true);
  // Only the number of changes is checked here: one key drives several actions.
  EXPECT_EQ(rig.Frame().size(), 4u);
}

TEST(ActionPhases, APressAndReleaseWithinOneFrameBothAct) {
  Rig rig;
  rig.Frame();
  rig._input.SetButton(*rig.pad, "start", true);
  rig._input.SetButton(*rig.pad, "start", false);
  // Both changes are applied in the order queued. If only the final state counted, the button
  // would look untouched and no phase would be reported.
  EXPECT_EQ(rig.Frame(),
            (std::vector<std::string>{"Default/Pause Started", "Default/Pause Performed", "Default/Pause Canceled"}));
  // An enabled action at rest is Waiting; Disabled is a phase of its own.
  EXPECT_EQ(rig.Action("Default/Pause").Phase(), Engine::Input::ActionPhase::Waiting);
}

TEST(ActionPhases, NothingMovesBeforeTheInputPoll) {
  Rig rig;
  rig.Frame();
  rig._input.SetButton(*rig.pad, "start", true);
  // SetButton only queues the change, so the action still reads as released until the next frame.
  EXPECT_EQ(rig._input.PendingChanges(), 1u);
  EXPECT_FALSE(rig.Action("Default/Pause").IsPressed());
  rig.Frame();
  EXPECT_TRUE(rig.Action("Default/Pause").IsPressed());
}

TEST(ActionPhases, DisablingAMapCancelsWhatItHolds) {
  Rig rig;
  rig.Frame();
  // The right stick drives both Timeline/Pan and Default/VRPan, so disabling one map can be seen
  // to leave the other alone.
  rig._input.SetVector(*rig.pad, "rightStick", {0.9f, 0});
  rig.Frame();
  rig._asset->FindMap("Timeline")->Disable();
  // Frame() clears the recorded events before it ticks, so this cancel has to be raised by the
  // tick and not inside Disable().
  EXPECT_EQ(rig.Frame(), std::vector<std::string>{"Timeline/Pan Canceled"});
  EXPECT_EQ(rig.Action("Timeline/Pan").Phase(), Engine::Input::ActionPhase::Disabled);
  EXPECT_TRUE(rig.Action("Default/VRPan").IsPressed());
  // A disabled action hears nothing.
  rig._input.SetVector(*rig.pad, "rightStick", {0.5f, 0.5f});
  // VRPan was already under way, so a new value gives another Performed without a second Started.
  EXPECT_EQ(rig.Frame(), std::vector<std::string>{"Default/VRPan Performed"});
}

TEST(ActionPhases, AnUnpluggedPadReleasesItsControlsThenGoes) {
  Rig rig;
  rig.Frame();
  rig._input.SetVector(*rig.pad, "leftStick", {0.9f, 0});
  rig._input.SetButton(*rig.pad, "buttonEast", true);
  rig.Frame();
  // The cancels are expected from the next frame, so the device's controls are released in the
  // tick, and the device can no longer be found after it. The rig's pad pointer is not used from
  // here on.
  rig._input.RemoveDevice(*rig.pad);
  std::vector<std::string> frame = rig.Frame();
  EXPECT_EQ(frame, (std::vector<std::string>{"VirtualMouse/Cancel Canceled", "UINav/Cancel Canceled",
                                             "VirtualMouse/Move Canceled"}));
  EXPECT_EQ(rig._input.FindDevice(Engine::Input::DeviceKind::Gamepad), nullptr);
  EXPECT_EQ(rig.Action("VirtualMouse/Move").ActiveDevice(), nullptr);
  // A pad plugged in again is bound at once.
  Engine::Input::InputDevice& again = rig._input.AddDevice(Engine::Input::DeviceKind::Gamepad, "Pad 2");
  rig._input.SetButton(again, "buttonSouth", true);
  // Click is a PassThrough action and reports Performed alone, while Submit goes through Started
  // first.
  EXPECT_EQ(rig.Frame(), (std::vector<std::string>{"VirtualMouse/Click Performed", "UINav/Submit Started",
                                                   "UINav/Submit Performed"}));
  EXPECT_EQ(rig.events.back().Device, "Pad 2");
}

TEST(ActionPhases, EveryPhaseChangeNamesTheActingDevice) {
  Rig rig;
  rig.Frame();
  rig._input.SetButton(*rig.keyboard, "enter", true);
  rig.Frame();
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_EQ(rig.events[0].Device, "Keyboard");
  // The pad button goes down before the key comes up, so Submit never reaches rest in between. The
  // final release is the pad's, and the cancel therefore names the pad even though the keyboard
  // started the action.
  rig._input.SetButton(*rig.pad, "buttonSouth", true);  // already held: the action stays pressed
  rig._input.SetButton(*rig.keyboard, "enter", false);
  rig._input.SetButton(*rig.pad, "buttonSouth", false);
  rig.Frame();
  // Must stop the test when it fails, because back() on an empty vector is undefined.
  ASSERT_FALSE(rig.events.empty());
  EXPECT_EQ(rig.events.back().Name, "UINav/Submit Canceled");
  EXPECT_EQ(rig.events.back().Device, "Gamepad");
}

TEST(ActionPhases, TheActionsOwnListenersHearAPhaseBeforeTheHook) {
  Rig rig;
  rig.Frame();
  std::vector<std::string> order;
  rig.Action("Default/Pause").Performed.Add([&](const Engine::Input::ActionContext& c) {
    order.push_back("own " + std::string(Engine::Input::ActionPhaseName(c.Phase)));
  });
  // The hook hears every action and phase, while the listener above hears only Pause's Performed.
  // That is why the expected order has no "own Started" entry.
  rig._input.ActionChange.Add([&](const Engine::Input::ActionContext& c) {
    if (c.Action->Name() == "Pause") order.push_back("hook " + std::string(Engine::Input::ActionPhaseName(c.Phase)));
  });
  rig._input.SetButton(*rig.pad, "start", true);
  rig.Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"hook Started", "own Performed", "hook Performed"}));
}

TEST(ActionPhases, AnyPressHearsEveryButtonOnceWithItsDevice) {
  Rig rig;
  std::vector<std::string> presses;
  rig._input.AnyButtonPress.Add([&](const Engine::Input::InputDevice& device, const Engine::Input::Control& control) {
    presses.push_back(device.Name() + "/" + control.Name);
  });
  rig._input.SetButton(*rig.keyboard, "q", true);       // bound to nothing
  rig._input.SetButton(*rig.keyboard, "q", true);       // no change
  rig._input.SetAxis(*rig.pad, "rightTrigger", 0.3f);   // below the press point
  rig._input.SetAxis(*rig.pad, "rightTrigger", 0.9f);   // crosses it
  rig._input.SetVector(*rig.pad, "leftStick", {1, 0});  // a stick is no button
  rig._input.SetButton(*rig.pad, "dpad/left", true);    // a d-pad direction is
  rig._input.SetTouch(*rig.touch, 1, true, {1, 1});
  rig.Frame();
  // Seven calls give four presses. The trigger counts once, when it goes from 0.3 to 0.9, and the
  // repeated q counts once.
  EXPECT_EQ(presses, (std::vector<std::string>{"Keyboard/q", "Gamepad/rightTrigger", "Gamepad/dpad/left",
                                               "Touchscreen/touch1/press"}));
}

TEST(ActionPhases, AnAssetDroppedByItsOwnerStopsListening) {
  Rig rig;
  rig.Frame();
  // The rig holds the owning pointer. If AddAsset had kept another one, the weak pointer would not
  // expire after the reset.
  std::weak_ptr<Engine::Input::InputActionAsset> weak = rig._asset;
  rig._asset.reset();
  EXPECT_TRUE(weak.expired());
  // From here on rig.Action() must not be called, because it goes through the pointer that was
  // just reset.
  rig._input.SetButton(*rig.pad, "start", true);
  EXPECT_EQ(rig.Frame(), std::vector<std::string>{});
}

TEST(ActionPhases, AnUnknownControlOrANonFiniteValueIsDropped) {
  Rig rig;
  rig.Frame();
  rig._input.SetButton(*rig.pad, "buttonSideways", true);
  // One bad component is enough to drop the whole vector, although the other is a valid 1.
  rig._input.SetVector(*rig.pad, "leftStick", {std::nanf(""), 1});
  rig._input.SetAxis(*rig.pad, "rightTrigger", INFINITY);
  // The values are refused when they are set, so they never enter the queue.
  EXPECT_EQ(rig._input.PendingChanges(), 0u);
  EXPECT_EQ(rig.Frame(), std::vector<std::string>{});
}

}  // namespace
