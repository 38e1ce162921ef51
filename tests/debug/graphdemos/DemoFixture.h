#pragma once
// A runtime on the virtual clock whose data folder is a temporary one, an overlay graph made
// editable by touch (raycaster, event system, a touchscreen, a mouse and a keyboard on an input
// system of the runtime) and helpers to add nodes with named ports. Step() runs one frame with
// a run of the kit's update hook, which is when the kit and the demos read input.
#include "debug/graphdemos/GraphDemosRegistration.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/GraphRegistration.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace DemoTest {

using namespace Halfday::Graph;
using Engine::Ref;
using Engine::Vector2;

inline Engine::RuntimeOptions TemporaryData(const std::filesystem::path& folder) {
  Engine::RuntimeOptions options;
  options.Application.DataDir = folder;
  return options;
}

class DemoFixture : public ::testing::Test {
 protected:
  std::filesystem::path data = std::filesystem::temp_directory_path() /
                               ("halfday-graphdemos-" + std::to_string(TestSupport::ThisProcessId()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::Runtime runtime{TemporaryData(data)};
  Engine::NullRenderer renderer{1080, 1920};
  Engine::UISystem ui{runtime, &renderer};
  Engine::Input::InputSystem input;
  Engine::Input::InputDevice* touch = nullptr;
  Engine::Input::InputDevice* mouse = nullptr;
  Engine::Input::InputDevice* keyboard = nullptr;
  Ref<Engine::GameObject> canvas;
  GraphManager* manager = nullptr;

  ~DemoFixture() override {
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
  }

  void SetUp() override {
    Engine::RegisterUIComponents();
    Halfday::RegisterFlowchartGraphComponents();
    Halfday::RegisterGraphDemoComponents();
    input.AttachTo(runtime);
    touch = &input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
    mouse = &input.AddDevice(Engine::Input::DeviceKind::Mouse);
    keyboard = &input.AddDevice(Engine::Input::DeviceKind::Keyboard);
    Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    canvas = Engine::GameObject::Create("Canvas");
    Engine::RectTransform::Ensure(*canvas);
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    auto graph = Engine::GameObject::Create("Graph", canvas);
    Engine::RectTransform::Ensure(*graph)->Stretch();
    auto lines = Engine::GameObject::Create("Lines", graph);
    Engine::RectTransform::Ensure(*lines);
    lines->AddComponent<PLXLineRenderer>();
    manager = graph->AddComponent<GraphManager>().get();
    manager->touchEditing = true;  // read when the graph manager is enabled, as from scene data
    manager->SetEnabled(false);
    manager->SetEnabled(true);
  }

  // A node of 160 by 80 with an image, centred at (x, y) from the screen's bottom left.
  Node* AddNode(const std::string& id, Vector2 centre, const Ref<Engine::GameObject>& parent = nullptr) {
    auto object = Engine::GameObject::Create(id, parent ? parent : manager->OwnerRef());
    auto rect = Engine::RectTransform::Ensure(*object);
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetSizeDelta({160, 80});
    rect->SetAnchoredPosition(centre);
    object->AddComponent<Engine::Image>();
    auto node = object->AddComponent<Node>();
    node->SetID(id);
    return node.get();
  }

  // A port of 20 by 20 with its icon, x from the node's centre, its lines leaving at the angle.
  Port* AddPort(Node& node, const std::string& id, PolarityType polarity, Vector2 at, float angle) {
    auto object = Engine::GameObject::Create(id, node.OwnerRef());
    auto rect = Engine::RectTransform::Ensure(*object);
    rect->SetSizeDelta({20, 20});
    rect->SetAnchoredPosition(at);
    auto port = object->AddComponent<Port>();
    port->SetID(id);
    port->SetPolarity(polarity);
    port->SetControlPointDistanceAngle(50, angle);
    return port.get();
  }

  static Vector2 ScreenOf(const Engine::Component& c) { return Engine::RectTransform::Of(c.Owner())->WorldPosition(); }

  void Step() {
    PLXSystemManager::ChangeIsUpdateLine();
    runtime.Tick();
  }
  void Touch(bool pressed, Vector2 at) {
    input.SetTouch(*touch, 0, pressed, at);
    Step();
  }
  void Drag(Vector2 from, Vector2 to) {
    Touch(true, from);
    Touch(true, (from + to) * 0.5f);
    Touch(true, to);
    Touch(false, to);
  }
  void Key(const char* control, bool pressed) { input.SetButton(*keyboard, control, pressed); }
  void MouseAt(Vector2 at) { input.SetVector(*mouse, "position", at); }
  void MouseButton(const char* control, bool pressed) { input.SetButton(*mouse, control, pressed); }

  std::size_t ConnectionCount() const { return PLXSystemManager::Connections().size(); }
};

}  // namespace DemoTest
