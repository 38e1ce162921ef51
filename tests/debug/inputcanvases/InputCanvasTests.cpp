// The input debug canvases' lines over a virtual mouse on test devices: the state texts, the
// back-button lines following push and pop on the next frame, the touch lines, and the event
// system's action lines.
#include "debug/inputcanvases/UIEventSystemDebugController.h"
#include "debug/inputcanvases/UIVirtualMouseDebugController.h"
#include "devices/input/RegisterBackButton.h"
#include "engine/ui/UIComponents.h"
#include "tests/devices/input/VirtualMouseRig.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace Engine;
using namespace Halfday;

namespace {

// Adds both debug canvases, fully wired, to the virtual mouse rig. Once the constructor returns,
// one frame has already run, so a test can check the first texts at once and needs a further
// Frame() to see the effect of a change.
struct CanvasRig : VirtualMouseTest::Rig {
  Ref<UIVirtualMouseDebugController> mouseCanvas;
  Ref<UIEventSystemDebugController> eventCanvas;

  static Ref<Text> MakeText(const std::string& name, const Ref<GameObject>& parent) {
    auto object = GameObject::Create(name, parent);
    RectTransform::Ensure(*object);
    return object->AddComponent<Text>();
  }
  // The object starts inactive so that a controller added to it does not wake while its text
  // fields are still unset. The constructor turns it on after the last field is assigned.
  static Ref<GameObject> MakeCanvasObject(const std::string& name) {
    auto object = GameObject::Create(name);
    object->SetActive(false);
    RectTransform::Ensure(*object);
    object->AddComponent<Canvas>();
    object->AddComponent<CanvasGroup>();
    return object;
  }
  std::vector<std::string> Lines(const Ref<GameObject>& parent) const {
    std::vector<std::string> out;
    // Destroyed children are skipped, so a line already removed does not count even if the parent
    // still lists it.
    for (auto& child : parent->Children())
      if (!child->IsDestroyed()) out.push_back(child->GetComponent<Text>()->GetText());
    return out;
  }
  // RegisterBackButton ties the button to the back-button list: the button is pushed while it is
  // active, and turning its object off takes it out again.
  Ref<Button> BackButton(const std::string& name) {
    auto button = MakeButton(name, nullptr);
    button->Owner().AddComponent<RegisterBackButton>();
    return button;
  }

  // Prints the warnings and errors of the log only when the test has failed, to help explain it.
  // The log belongs to the base rig, which is destroyed after this body has run, so it can still
  // be read here.
  ~CanvasRig() {
    if (::testing::Test::HasFailure())
      for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) std::cerr << l.text << "\n";
  }
  CanvasRig() {
    RegisterUIComponents();
    auto object = MakeCanvasObject("VirtualMouseDebug");
    mouseCanvas = object->AddComponent<UIVirtualMouseDebugController>();
    auto templ = MakeText("Line", object);
    // The template is off and sits beside the two line parents, not under them, so Lines() never
    // counts it.
    templ->Owner().SetActive(false);
    mouseCanvas->_textTemplate = templ;
    mouseCanvas->_cacheBackButtonParent = GameObject::Create("BackButtons", object);
    mouseCanvas->_touchParent = GameObject::Create("Touches", object);
    mouseCanvas->_cursorStateText = MakeText("CursorState", object);
    mouseCanvas->_currentSelectableText = MakeText("CurrentSelectable", object);
    mouseCanvas->_isInTimelineControlText = MakeText("InTimeline", object);
    mouseCanvas->_lastButtonPressText = MakeText("LastButton", object);
    mouseCanvas->_lastActionText = MakeText("LastAction", object);
    mouseCanvas->_zoomValueText = MakeText("Zoom", object);
    mouseCanvas->_currentPositionText = MakeText("Position", object);
    // Marker texts: as long as they are still there, the controller has not written to these two
    // fields.
    mouseCanvas->_lastButtonPressText->SetText("scene text");
    mouseCanvas->_lastActionText->SetText("scene text");
    // Waking comes only now, with the fields in place; the controller looks up the virtual mouse
    // at this moment.
    object->SetActive(true);

    auto debugObject = MakeCanvasObject("EventSystemDebug");
    eventCanvas = debugObject->AddComponent<UIEventSystemDebugController>();
    eventCanvas->selectedObjectText = MakeText("Selected", debugObject);
    eventCanvas->pointText = MakeText("Point", debugObject);
    eventCanvas->LeftClickText = MakeText("LeftClick", debugObject);
    // Despite the field's name, this text carries the cursor-move action's line, and
    // scrollWheelText below carries the timeline zoom's. EventSystemLines checks both by their
    // prefix.
    eventCanvas->RightClickText = MakeText("CursorMove", debugObject);
    eventCanvas->scrollWheelText = MakeText("Zoom", debugObject);
    eventCanvas->submitText = MakeText("Submit", debugObject);
    debugObject->SetActive(true);
    // One frame fills the texts, so the tests start from written values.
    Frame();
  }
};

TEST(InputCanvasTest, VirtualMouseLines) {
  CanvasRig rig;
  EXPECT_EQ(rig.mouseCanvas->VirtualMouse, rig.vm);  // found when it woke
  EXPECT_EQ(rig.mouseCanvas->Canvas()->SortingOrder(), UIVirtualMouseDebugController::SortingOrder);
  EXPECT_EQ(rig.mouseCanvas->_isInTimelineControlText->GetText(), "Is In Timeline Control: False");
  EXPECT_EQ(rig.mouseCanvas->_zoomValueText->GetText(), "Zoom Value: 0");
  // Nothing pressed and no action yet: the scene's texts stay.
  EXPECT_EQ(rig.mouseCanvas->_lastButtonPressText->GetText(), "scene text");
  EXPECT_EQ(rig.mouseCanvas->_lastActionText->GetText(), "scene text");

  rig.MoveMouse({120, 80});
  rig.Frame();
  // The expected state is taken from the virtual mouse itself, so this checks what the canvas
  // writes and not which state a mouse movement leads to.
  EXPECT_EQ(rig.mouseCanvas->_cursorStateText->GetText(),
            "Cursor State: " + std::string(rig.vm->CursorState() == E_CursorState::Cursor ? "Cursor" : "Navigate"));
  EXPECT_EQ(rig.mouseCanvas->_currentPositionText->GetText(), "Current Position: " +
                                                                 fmt::format("({:.2f}, {:.2f})", rig.vm->CurrentPosition().x,
                                                                             rig.vm->CurrentPosition().y));
  rig.Press(*rig.keyboard, "downArrow");
  // Without this check an empty control name would let the next comparison pass on the label
  // alone; the same goes for the action below.
  ASSERT_FALSE(rig.vm->LastPressedControl().empty());
  EXPECT_EQ(rig.mouseCanvas->_lastButtonPressText->GetText(), "Last Button Press: " + rig.vm->LastPressedControl());
  ASSERT_FALSE(rig.vm->LastAction().empty());
  EXPECT_EQ(rig.mouseCanvas->_lastActionText->GetText(),
            "Last Action: " + rig.vm->LastAction() + " - Phase: " +
                std::string(Input::ActionPhaseName(rig.vm->LastActionPhase())) + " - Device: " + rig.keyboard->Name());
  rig.vm->SetCurrentSelectedSelectable(rig.a);
  rig.Frame();
  // The line joins the object's name and the type of its selectable component, here "A" and
  // "Button".
  EXPECT_EQ(rig.mouseCanvas->_currentSelectableText->GetText(), "Current Selectable: A (Button)");

  // Back buttons: two pushed show two lines in push order; one popped leaves one next frame.
  auto close = rig.BackButton("Close");
  auto back = rig.BackButton("Back");
  rig.Frame();
  EXPECT_EQ(rig.Lines(rig.mouseCanvas->_cacheBackButtonParent),
            (std::vector<std::string>{"Close (Button)", "Back (Button)"}));
  // Turning the object off pops the button at once, but the canvas brings its lines up to date on
  // the next frame, hence the Frame() that follows.
  back->Owner().SetActive(false);
  rig.Frame();
  EXPECT_EQ(rig.Lines(rig.mouseCanvas->_cacheBackButtonParent), (std::vector<std::string>{"Close (Button)"}));

  // Touches 0 to 2, with each finger's movement since the last frame.
  rig.input.SetTouch(*rig.touch, 1, true, {30, 40});
  rig.Frame();
  // The finger moves from (30, 40) to (35, 40) between two frames, which gives the delta of (5, 0)
  // expected below.
  rig.input.SetTouch(*rig.touch, 1, true, {35, 40});
  rig.Frame();
  auto touches = rig.Lines(rig.mouseCanvas->_touchParent);
  // There are three lines however many fingers are down: an idle touch keeps its line with zeros
  // and False. The ASSERT also guards the indexing that follows.
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[1], "Touch 1 - ID: 1 Pos: (35.00, 40.00), Delta: (5.00, 0.00), isInProgress: True");
  EXPECT_EQ(touches[2], "Touch 2 - ID: 2 Pos: (0.00, 0.00), Delta: (0.00, 0.00), isInProgress: False");
}

TEST(InputCanvasTest, WithoutATouchscreenNoTouchLines) {
  CanvasRig rig;
  // The constructor has already run a frame with the touchscreen present, so any touch lines made
  // then must be gone too, not merely stop being updated.
  rig.input.RemoveDevice(*rig.touch);
  rig.touch = nullptr;
  rig.Frame(2);
  EXPECT_TRUE(rig.Lines(rig.mouseCanvas->_touchParent).empty());
}

TEST(InputCanvasTest, EventSystemLines) {
  CanvasRig rig;
  EXPECT_EQ(rig.eventCanvas->eventSystem, rig.events);
  EXPECT_EQ(rig.eventCanvas->inputModule, rig.module);
  EXPECT_EQ(rig.eventCanvas->virtualMouse, rig.vm);
  EXPECT_EQ(rig.eventCanvas->canvas->SortingOrder(), UIEventSystemDebugController::SortingOrder);
  EXPECT_TRUE(rig.log.Contains(LogLevel::Info, "UIEventSystemDebugController Awake"));
  EXPECT_EQ(rig.eventCanvas->selectedObjectText->GetText(), "Selected Object: None");
  // rfind with position 0 can match only at the start, so this is a prefix test. The action's
  // phase, which follows the prefix, is left open.
  EXPECT_EQ(rig.eventCanvas->RightClickText->GetText().rfind("Cursor Move: VirtualMouse/Move ", 0), 0u)
      << rig.eventCanvas->RightClickText->GetText();
  EXPECT_EQ(rig.eventCanvas->scrollWheelText->GetText().rfind("Timeline Zoom: Timeline/Zoom ", 0), 0u);

  // While the left button is held, the left-click line shows its own phase, not the point's.
  rig.input.SetButton(*rig.mouse, "leftButton", true);
  rig.Frame();
  auto* click = rig.module->LeftClickAction().Action();
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(rig.eventCanvas->LeftClickText->GetText(),
            fmt::format("Left Click: {}/{} {}", click->Map()->Name(), click->Name(), Input::ActionPhaseName(click->Phase())));
  // Makes sure the check above means something: if both actions were in the same phase, a line
  // showing the point's phase would pass unnoticed.
  EXPECT_NE(Input::ActionPhaseName(click->Phase()),
            Input::ActionPhaseName(rig.module->PointAction().Action()->Phase()));
  // Released before the selection is set, so the held click plays no part in the checks that
  // follow.
  rig.input.SetButton(*rig.mouse, "leftButton", false);

  rig.events->SetSelectedGameObject(rig.c->OwnerRef());
  rig.Frame();
  EXPECT_EQ(rig.eventCanvas->selectedObjectText->GetText(), "Selected Object: C");

  // An action not assigned gives an empty line.
  rig.module->SetSubmitAction({});
  rig.Frame();
  EXPECT_EQ(rig.eventCanvas->submitText->GetText(), "");
}

}  // namespace
