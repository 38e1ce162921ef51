/*
 * Copies the virtual mouse's state into text lines every frame and fills two lists with clones of
 * one template line. Wake settles which mouse is watched, FirstFrame raises the canvas, and Update
 * drives the rest. The state lines are overwritten in place, whereas the back-button and touch
 * lists are emptied and built anew, so nothing has to track which entries came or went. The touch
 * positions are carried from one frame to the next, because the touch deltas are worked out from
 * them.
 */
#include "debug/inputcanvases/UIVirtualMouseDebugController.h"

#include "debug/diagnostics/DebugText.h"
#include "debug/inputcanvases/DebugLines.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Scene.h"
#include "engine/kernel/SceneData.h"

#include <fmt/format.h>

namespace Halfday {

using DebugText::Vector;

namespace {
// Every state except Navigate reads as "Cursor", so a further enumerator would show as "Cursor"
// until it gets its own case.
std::string CursorStateName(E_CursorState state) { return state == E_CursorState::Navigate ? "Navigate" : "Cursor"; }
}  // namespace

void UIVirtualMouseDebugController::DescribeFields(Engine::FieldList<UIVirtualMouseDebugController>& f) {
  DescribeBaseFields(f);
  using C = UIVirtualMouseDebugController;
  f.Add("VirtualMouse", &C::VirtualMouse);
  f.Add("_textTemplate", &C::_textTemplate);
  f.Add("_cursorStateText", &C::_cursorStateText);
  f.Add("_previousPositionText", &C::_previousPositionText);
  f.Add("_currentPositionText", &C::_currentPositionText);
  f.Add("_inputDeltaText", &C::_inputDeltaText);
  f.Add("_VRPanDeltaText", &C::_VRPanDeltaText);
  f.Add("_timelinePanDeltaText", &C::_timelinePanDeltaText);
  f.Add("_isInTimelineControlText", &C::_isInTimelineControlText);
  f.Add("_currentSelectableText", &C::_currentSelectableText);
  f.Add("_lastSelectableText", &C::_lastSelectableText);
  f.Add("_lastButtonPressText", &C::_lastButtonPressText);
  f.Add("_zoomValueText", &C::_zoomValueText);
  f.Add("_lastActionText", &C::_lastActionText);
  f.Add("_cacheBackButtonParent", &C::_cacheBackButtonParent);
  f.Add("_touchParent", &C::_touchParent);
}

void UIVirtualMouseDebugController::Wake() {
  BaseUI::Wake();
  // A live reference set beforehand wins; the scene is searched only without one. The search is
  // not repeated later, so if it finds no mouse, Update goes on with the touches alone.
  if (!Engine::Alive(VirtualMouse)) VirtualMouse = Engine::Runtime::Current().Scenes().FindFirst<Halfday::VirtualMouse>();
}

void UIVirtualMouseDebugController::FirstFrame() {
  BaseUI::FirstFrame();
  if (Engine::Alive(Canvas())) Canvas()->SetSortingOrder(SortingOrder);
}

void UIVirtualMouseDebugController::Update() {
  if (Engine::Alive(VirtualMouse)) {
    ShowState(*VirtualMouse);
    RebuildBackButtons(*VirtualMouse);
  }
  // Touches come from the input system and not from the virtual mouse, so they are refreshed even
  // when there is no mouse.
  RebuildTouches();
}

void UIVirtualMouseDebugController::ShowState(Halfday::VirtualMouse& mouse) {
  DebugLines::SetLine(_cursorStateText, "Cursor State: " + CursorStateName(mouse.CursorState()));
  DebugLines::SetLine(_previousPositionText, "Previous Position: " + Vector(mouse.PreviousPosition()));
  DebugLines::SetLine(_currentPositionText, "Current Position: " + Vector(mouse.CurrentPosition()));
  DebugLines::SetLine(_isInTimelineControlText, "Is In Timeline Control: " + DebugText::Flag(mouse.IsInTimelineControl()));
  DebugLines::SetLine(_currentSelectableText, "Current Selectable: " + DebugText::ObjectText(mouse.CurrentSelectedSelectable().get()));
  DebugLines::SetLine(_lastSelectableText, "Last Selectable: " + DebugText::ObjectText(mouse.LastSelectedSelectable().get()));
  // Nothing pressed or acted yet: those lines keep what they showed.
  if (!mouse.LastPressedControl().empty()) DebugLines::SetLine(_lastButtonPressText, "Last Button Press: " + mouse.LastPressedControl());
  DebugLines::SetLine(_inputDeltaText, "Input Delta: " + Vector(mouse.InputDelta()));
  DebugLines::SetLine(_VRPanDeltaText, "VR Pan Delta: " + Vector(mouse.vrPanDelta));
  DebugLines::SetLine(_timelinePanDeltaText, "Timeline Pan Delta: " + Vector(mouse.TimelineInputDelta()));
  DebugLines::SetLine(_zoomValueText, fmt::format("Zoom Value: {}", mouse.CacheZoomValue()));
  // The line needs both the action's name and its device; while either is empty the old text
  // stays, rather than a half-filled line.
  if (!mouse.LastAction().empty() && !mouse.LastActionDevice().empty())
    DebugLines::SetLine(_lastActionText, fmt::format("Last Action: {} - Phase: {} - Device: {}", mouse.LastAction(),
                                      Engine::Input::ActionPhaseName(mouse.LastActionPhase()), mouse.LastActionDevice()));
}

void UIVirtualMouseDebugController::AddLine(const Engine::Ref<Engine::GameObject>& parent, std::string text) {
  if (!Engine::Alive(_textTemplate) || !Engine::Alive(parent)) return;
  // The template is a Text component, so its owning object is what gets cloned, directly under the
  // parent that ClearChildren empties on the next rebuild.
  auto line = Engine::Instantiate(_textTemplate->OwnerRef(), parent);
  if (!line) return;
  // The clone is switched on explicitly, so its own active flag does not depend on whether the
  // template is kept inactive.
  line->SetActive(true);
  // The label is looked up on the clone; writing through _textTemplate would change the template
  // and leave the new line with the copied text.
  if (auto label = line->GetComponent<Engine::Text>()) label->SetText(std::move(text));
}

void UIVirtualMouseDebugController::RebuildBackButtons(Halfday::VirtualMouse& mouse) {
  DebugLines::ClearChildren(_cacheBackButtonParent);
  // The mouse hands out weak references, so an entry may have expired. One that still locks can
  // already be destroyed as an engine object, hence the second check; both kinds are left out of
  // the list.
  for (const auto& weak : mouse.BackButtons())
    if (auto button = weak.lock(); button && !button->IsDestroyed())
      AddLine(_cacheBackButtonParent, DebugText::ObjectText(button.get()));
}

void UIVirtualMouseDebugController::RebuildTouches() {
  Engine::Input::InputSystem* input = Engine::Input::InputSystem::Current();
  const Engine::Input::InputDevice* screen =
      input ? input->FindDevice(Engine::Input::DeviceKind::Touchscreen) : nullptr;
  // Lines of a touchscreen unplugged since would tell of touches that are not there.
  DebugLines::ClearChildren(_touchParent);
  if (!screen) return;
  for (int i = 0; i < TouchLines; ++i) {
    std::string touch = "touch" + std::to_string(i);
    // Controls are found by path, such as "touch0/press" and "touch0/position". A negative index
    // means the screen lacks that control, and the touch then gets no line.
    int press = screen->FindControl(touch + "/press"), at = screen->FindControl(touch + "/position");
    if (press < 0 || at < 0) continue;
    Engine::Vector2 position = screen->ControlAt(static_cast<std::size_t>(at)).Value.AsVector2();
    // The press control holds a number, not a flag: 0.5 and above counts as a touch in progress,
    // 0.4 does not.
    bool inProgress = screen->ControlAt(static_cast<std::size_t>(press)).Value.x >= 0.5f;
    Engine::Vector2& last = _lastTouchPositions[static_cast<std::size_t>(i)];
    // Movement since the last rebuild that read this touch: from (100, 40) to (112, 35) gives (12,
    // -5). The stored position must be replaced only after the subtraction, or every delta would
    // be zero.
    Engine::Vector2 delta{position.x - last.x, position.y - last.y};
    last = position;
    AddLine(_touchParent, fmt::format("Touch {} - ID: {} Pos: {}, Delta: {}, isInProgress: {}", i, i, Vector(position),
                                      Vector(delta), DebugText::Flag(inProgress)));
  }
}

}  // namespace Halfday
