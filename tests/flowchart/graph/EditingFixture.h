#pragma once
// The small graph of GraphFixture made editable by touch: a raycaster on its canvas, an event
// system, a touchscreen (and, when asked, a mouse and a keyboard) on an input system attached
// to the runtime, and nodes with an image so the UI raycast hits them. Step() runs one frame
// whose update hook runs, as the kit reads input only on hook runs.
#include "tests/flowchart/graph/GraphFixture.h"

#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/TouchInputSource.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace GraphTest {

class EditingFixture : public GraphFixture {
 protected:
  Engine::Input::InputSystem input;
  Engine::Input::InputDevice* touch = nullptr;
  Ref<Engine::GameObject> events;

  void SetUp() override {
    input.AttachTo(runtime);
    touch = &input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
    events = Engine::GameObject::Create("EventSystem");
    events->AddComponent<Engine::EventSystem>();
    MakeGraph();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    // Editing is read when the graph manager is enabled, as from scene data.
    manager->touchEditing = true;
    manager->SetEnabled(false);
    manager->SetEnabled(true);
  }

  NodeParts AddEditableNode(const std::string& name, Vector2 centre) {
    NodeParts parts = AddNode(name, centre);
    parts.node->Owner().AddComponent<Engine::Image>();
    return parts;
  }

  TouchInputSource& Source() { return static_cast<TouchInputSource&>(*InputManager::Instance()); }

  void Step() {
    PLXSystemManager::ChangeIsUpdateLine();
    runtime.Tick();
  }
  void Press(Vector2 at) {
    input.SetTouch(*touch, 0, true, at);
    Step();
  }
  void MoveTo(Vector2 at) {
    input.SetTouch(*touch, 0, true, at);
    Step();
  }
  void Release(Vector2 at) {
    input.SetTouch(*touch, 0, false, at);
    Step();
  }
  void Tap(Vector2 at) {
    Press(at);
    Release(at);
  }

  static bool IsSelected(const ISelectable* element) {
    const auto& s = PLXSystemManager::SelectedElements();
    return std::find(s.begin(), s.end(), element) != s.end();
  }
};

}  // namespace GraphTest
