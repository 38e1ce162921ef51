/*
 * Shows the selected UI object and the state of several input actions as lines of text, renewed
 * every frame. Wake fills in references that scene data left empty, FirstFrame then sets the
 * canvas order, and Update reads the actions and writes them through ActionLine. Two sources feed
 * the lines: the UI input module and the virtual mouse.
 */
#include "debug/inputcanvases/UIEventSystemDebugController.h"

#include "debug/inputcanvases/DebugLines.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Scene.h"

#include <fmt/format.h>

namespace Halfday {


void UIEventSystemDebugController::DescribeFields(Engine::FieldList<UIEventSystemDebugController>& f) {
  // The base class's fields are described first, so this list adds to them instead of replacing
  // them.
  DescribeBaseFields(f);
  using C = UIEventSystemDebugController;
  f.Add("virtualMouse", &C::virtualMouse);
  f.Add("canvas", &C::canvas);
  f.Add("eventSystem", &C::eventSystem);
  f.Add("inputModule", &C::inputModule);
  f.Add("selectedObjectText", &C::selectedObjectText);
  f.Add("pointText", &C::pointText);
  f.Add("LeftClickText", &C::LeftClickText);
  f.Add("RightClickText", &C::RightClickText);
  f.Add("scrollWheelText", &C::scrollWheelText);
  f.Add("navigateText", &C::navigateText);
  f.Add("submitText", &C::submitText);
  f.Add("CancelText", &C::CancelText);
}

// For an action "Point" in a map "UI" the line reads "Point: UI/Point" and then the phase name.
// Without an action the result is empty, which blanks the line; without a map nothing stands
// before the slash.
std::string UIEventSystemDebugController::ActionLine(std::string_view label, const Engine::Input::InputAction* action) {
  if (!action) return {};
  std::string map = action->Map() ? action->Map()->Name() : std::string();
  return fmt::format("{}: {}/{} {}", label, map, action->Name(), Engine::Input::ActionPhaseName(action->Phase()));
}

void UIEventSystemDebugController::Wake() {
  BaseUI::Wake();
  Engine::Log::Info("UIEventSystemDebugController Awake");
  auto& scenes = Engine::Runtime::Current().Scenes();
  // References that are already set and alive are kept. The event system must be settled before
  // the input module, because the module is looked up on the event system's object.
  if (!Engine::Alive(eventSystem))
    if (Engine::EventSystem* current = Engine::EventSystem::Current())
      eventSystem = current->GetComponent<Engine::EventSystem>();
  if (!Engine::Alive(inputModule) && Engine::Alive(eventSystem))
    inputModule = eventSystem->GetComponent<Engine::InputSystemUIInputModule>();
  if (!Engine::Alive(canvas)) canvas = GetComponent<Engine::Canvas>();
  // The canvas is sought on this component's own object, but the virtual mouse across the scenes.
  if (!Engine::Alive(virtualMouse)) virtualMouse = scenes.FindFirst<Halfday::VirtualMouse>();
}

void UIEventSystemDebugController::FirstFrame() {
  BaseUI::FirstFrame();
  Engine::Log::Info("UIEventSystemDebugController Start");
  // Done here because Wake has by now had its chance to find the canvas.
  if (Engine::Alive(canvas)) canvas->SetSortingOrder(SortingOrder);
}

void UIEventSystemDebugController::Update() {
  // Without a live event system no line is written, so the texts keep what they last showed.
  if (!Engine::Alive(eventSystem)) return;
  Engine::GameObject* selected = eventSystem->CurrentSelectedGameObject();
  DebugLines::SetLine(selectedObjectText, "Selected Object: " + (selected ? selected->Name() : std::string("None")));
  // Both pointers are taken anew each frame, so a module or mouse destroyed since the last one
  // gives null and its lines go blank.
  const Engine::InputSystemUIInputModule* module = Engine::Alive(inputModule) ? inputModule.get() : nullptr;
  const VirtualMouseInput* mouse = Engine::Alive(virtualMouse) ? virtualMouse->Input() : nullptr;
  DebugLines::SetLine(pointText, ActionLine("Point", module ? module->PointAction().Action() : nullptr));
  DebugLines::SetLine(LeftClickText, ActionLine("Left Click", module ? module->LeftClickAction().Action() : nullptr));
  // This line and the next read the virtual mouse's actions; the others come from the UI module.
  DebugLines::SetLine(RightClickText, ActionLine("Cursor Move", mouse ? mouse->VirtualMouse().Move : nullptr));
  DebugLines::SetLine(scrollWheelText, ActionLine("Timeline Zoom", mouse ? mouse->Timeline().Zoom : nullptr));
  DebugLines::SetLine(navigateText, ActionLine("Navigate", module ? module->MoveAction().Action() : nullptr));
  DebugLines::SetLine(submitText, ActionLine("Submit", module ? module->SubmitAction().Action() : nullptr));
  DebugLines::SetLine(CancelText, ActionLine("Cancel", module ? module->CancelAction().Action() : nullptr));
}

}  // namespace Halfday
