/*
 * Simulates logic gates on a node graph and lets the user edit its wires. GameManager::Step solves
 * the gates, upstream ones first, then animates the wires whose source outputs true, and last
 * reads keys and buttons. A gate collects its inputs from the nodes wired to its In ports and
 * keeps the result in _output, which downstream gates read through OutputsTrue. Points are small
 * joints in a wire: they pass a value on, are made by splitting a connection and go when dissolved
 * or left unwired.
 */
#include "debug/graphdemos/LogicGates.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace Halfday::GraphDemos::LogicGates {

using namespace Halfday::Graph;

namespace {

bool Listed(const std::vector<Node*>& list, const Node* node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}

// A node without a gate, or a destroyed one, counts as false.
bool OutputsTrue(const Node* node) {
  Gate* gate = Gate::Of(node);
  return gate && gate->Output();
}

constexpr Engine::Color kOn{0x26 / 255.0f, 0xA9 / 255.0f, 0x6C / 255.0f, 1};
constexpr Engine::Color kOff{0x63 / 255.0f, 0x63 / 255.0f, 0x63 / 255.0f, 1};
constexpr Engine::Color kFaded{0.8f, 0.8f, 0.8f, 0.2f};

}  // namespace

// --- gates ---

Gate* Gate::Of(const Node* node) {
  if (!node || node->IsDestroyed()) return nullptr;
  return node->GetComponent<Gate>().get();
}

void Gate::OnEnable() { node = GetComponent<Node>().get(); }

// Makes one entry per In port, in port order, so Input(0) is the first In port. Several wires into
// one port are joined by OR: sources false and true give true. An unwired port reads false.
void Gate::GetInputs() {
  inputs.clear();
  if (!node) return;
  for (Port* port : node->ports) {
    if (port->Polarity() != PolarityType::In) continue;
    bool on = false;
    for (Port* other : port->GetConnectedPorts()) on = on || OutputsTrue(other->node);
    inputs.push_back(on);
  }
}

bool Gate::Input(std::size_t i) {
  if (i < inputs.size()) return inputs[i];
  // Solving repeats, so the flag limits the message to one per gate.
  if (!_warned) {
    _warned = true;
    Engine::Log::Error("Logic gates: '{}' has {} _in ports, its gate reads input {}; the missing input reads false",
                       Owner().Name(), inputs.size(), i);
  }
  return false;
}

void ANDGate::Solve() {
  GetInputs();
  // The empty test comes first so that a gate without In ports is simply false and does not log a
  // missing input.
  _output = !inputs.empty() && Input(0) && Input(1);
}

void ORGate::Solve() {
  GetInputs();
  _output = !inputs.empty() && (Input(0) || Input(1));
}

void XORGate::Solve() {
  GetInputs();
  _output = !inputs.empty() && Input(0) != Input(1);
}

void NOTGate::Solve() {
  GetInputs();
  // An unwired input reads false and would turn into true here, so the gate also asks for a node
  // on its In side.
  _output = !inputs.empty() && node && !node->GetNodesConnectedToPolarity(PolarityType::In).empty() && !Input(0);
}

void ValueGate::DescribeFields(Engine::FieldList<ValueGate>& f) {
  f.Add("value", &ValueGate::value);
  f.AddOperation("Switch", &ValueGate::Switch);
}

void EndGate::OnEnable() {
  // The base call sets node; without it GetInputs would find no ports.
  Gate::OnEnable();
  _image = GetComponent<Engine::Image>().get();
  _text = nullptr;
  if (!Owner().Children().empty()) _text = Owner().Children().front()->GetComponentInChildren<Engine::Text>().get();
}

void EndGate::Solve() {
  GetInputs();
  // Without In ports the text and image are left as they are.
  if (inputs.empty()) {
    _output = false;
    return;
  }
  _output = Input(0);
  if (_text) _text->SetText(_output ? "ON" : "OFF");
  if (_image) _image->SetColor(_output ? kOn : kOff);
}

bool PointGate::Output() {
  // The walk can only turn _output on; turning it off is left to Solve.
  if (node) WalkBack(*node);
  return _output;
}

// Each node once over the point's life: the wires behind a chain of points.
void PointGate::WalkBack(Node& from) {
  if (Listed(solved, &from)) return;
  // Listed before its ports are read, so that points wired in a ring end the recursion.
  solved.push_back(&from);
  if (from.ports.empty()) return;
  for (Port* other : from.ports.front()->GetConnectedPorts()) {
    // An In port at the other end takes a value from this point and is no source for it.
    if (other->Polarity() == PolarityType::In) continue;
    if (OutputsTrue(other->node)) _output = true;
    if (other->Polarity() == PolarityType::All && other->node) WalkBack(*other->node);
  }
}

void PointGate::Solve() {
  if (!node || node->ports.empty()) return;
  Port& first = *node->ports.front();
  InputManager* input = InputManager::Instance();
  auto connected = first.GetConnectedPorts();
  // An unwired point survives while the pointer is pressed, which leaves time to drag a wire from
  // it. Without an InputManager it goes at once.
  if (connected.empty() && !(input && input->PointerPress())) {
    Engine::GameObject::Destroy(OwnerRef());
    return;
  }
  bool on = false;
  for (Port* other : connected)
    if (other->Polarity() != PolarityType::In) on = on || OutputsTrue(other->node);
  _output = on;
}

// --- the demo ---

void GameManager::DescribeFields(Engine::FieldList<GameManager>& f) {
  f.Add("graphManager", &GameManager::graphManager);
  f.Add("pointNode", &GameManager::pointNode);
  f.Add("toggleMovePoints", &GameManager::toggleMovePoints);
  f.Add("toggleAddPoints", &GameManager::toggleAddPoints);
  f.Add("toggleHelp", &GameManager::toggleHelp);
}

void GameManager::OnEnable() {
  PLXSystemManager::AddToUpdate(this, [this] { Step(); });
  if (toggleMovePoints)
    _moveListener = toggleMovePoints->onValueChanged.AddListener([this](bool on) { SetMovePointsMode(on); });
}

void GameManager::Update() { PLXSystemManager::ChangeIsUpdateLine(); }

void GameManager::OnDisable() {
  PLXSystemManager::RemoveFromUpdate(this);
  if (toggleMovePoints) toggleMovePoints->onValueChanged.RemoveListener(_moveListener);
}

void GameManager::Solve(Gate& gate) {
  if (gate.node)
    for (Node* upstream : gate.node->GetNodesConnectedToPolarity(PolarityType::In)) {
      if (Listed(gate.solved, upstream)) continue;
      // Marked before the recursion so that loops end: with A and B wired in a ring, A marks B, B
      // marks A, and the second visit to A finds B listed and goes no further.
      gate.solved.push_back(upstream);
      if (Gate* before = Gate::Of(upstream)) Solve(*before);
    }
  gate.Solve();
}

void GameManager::Step() {
  if (!graphManager) return;
  auto nodes = graphManager->localNodes;  // a dangling point may go while the gates are solved
  for (Node* node : nodes)
    if (Gate* gate = Gate::Of(node)) Solve(*gate);
  // Runs after the gates are solved, so the animation shows this step's outputs.
  for (auto& connection : graphManager->localConnections)
    connection->line.animation.isActive = connection->port0 && OutputsTrue(connection->port0->node);
  graphManager->RequestLineRedraw();
  ReadKeys();
}

// Relies on Step having checked graphManager, which is used below without a test.
void GameManager::ReadKeys() {
  auto* input = Engine::Input::InputSystem::Current();
  if (!input) return;
  auto pressed = [input](Engine::Input::DeviceKind kind, std::initializer_list<const char*> controls) {
    const auto* device = input->FindDevice(kind);
    if (!device) return false;
    for (const char* control : controls) {
      int index = device->FindControl(control);
      // A control the device does not have gives a negative index and is passed over.
      if (index >= 0 && device->ControlAt(static_cast<std::size_t>(index)).Value.x >= Engine::Input::DefaultPressPoint)
        return true;
    }
    return false;
  };
  using Engine::Input::DeviceKind;
  bool ctrl = pressed(DeviceKind::Keyboard, {"leftCtrl", "rightCtrl"});
  bool alt = pressed(DeviceKind::Keyboard, {"leftAlt", "rightAlt"});
  bool primary = pressed(DeviceKind::Mouse, {"leftButton"}) || pressed(DeviceKind::Touchscreen, {"press"});
  bool secondary = pressed(DeviceKind::Mouse, {"rightButton"});
  // The toggles are set only when a key changes, so one switched by hand keeps its state while the
  // key is left alone.
  if (ctrl != _ctrl && toggleMovePoints) toggleMovePoints->SetIsOn(ctrl);
  if (alt != _alt && toggleAddPoints) toggleAddPoints->SetIsOn(alt);
  bool primaryDown = primary && !_primary, secondaryDown = secondary && !_secondary;
  // Stored before the return below, so that a held button counts as one press and not as a new one
  // on each step.
  _ctrl = ctrl;
  _alt = alt;
  _primary = primary;
  _secondary = secondary;
  bool adding = toggleAddPoints && toggleAddPoints->IsOn();
  if (!secondaryDown && !(adding && primaryDown)) return;
  IElement* element = graphManager->pointer.GetElementCloserToPointer();
  if (auto* connection = dynamic_cast<Connection*>(element)) {
    // The pointer gives a raw element, while SplitConnection needs the shared pointer; a
    // connection not in the list is ignored.
    for (auto& listed : PLXSystemManager::Connections())
      if (listed.get() == connection) {
        InputManager* source = InputManager::Instance();
        SplitConnection(listed, source ? source->GetCanvasPointerPosition(*graphManager) : graphManager->pointer.position);
        return;
      }
  } else if (auto* port = dynamic_cast<Port*>(element); port && port->node && port->node->ID() == PointID) {
    DissolvePoint(*port);
  }
}

Node* GameManager::SplitConnection(const std::shared_ptr<Connection>& connection, Engine::Vector3 position) {
  if (!pointNode || !graphManager || !connection->port0 || !connection->port1) return nullptr;
  auto copy = Engine::Instantiate(pointNode->OwnerRef(), graphManager->OwnerRef());
  if (!copy) return nullptr;
  if (!copy->ActiveSelf()) copy->SetActive(true);
  copy->LocalTransform().LocalRotation = {};
  auto rect = Engine::RectTransform::Ensure(*copy);
  if (Engine::RectTransform* parent = rect->ParentRectTransform()) {
    Engine::Vector2 local;
    if (parent->ScreenPointToLocal({position.x, position.y}, local))
      rect->SetAnchoredPosition(rect->AnchoredPosition() + (local - rect->LocalPivotPosition()));
  }
  Node* point = copy->GetComponent<Node>().get();
  if (!point || point->ports.empty()) {
    Engine::Log::Error("Logic gates: the point template '{}' has no node with a port", pointNode->Owner().Name());
    Engine::GameObject::Destroy(copy);
    return nullptr;
  }
  // Both ends are copied before the link is removed, as they are needed to wire the two halves.
  // The point goes in the middle and the direction from port0 to port1 is kept.
  auto from = connection->port0, to = connection->port1;
  connection->Remove();
  Port& middle = *point->ports.front();
  from->ConnectTo(middle);
  middle.ConnectTo(*to);
  return point;
}

void GameManager::DissolvePoint(Port& port) {
  Node* point = port.node;
  std::vector<std::shared_ptr<Port>> feeding, fed;
  for (auto& connection : port.Connections()) {
    // A link that ends at this port feeds the point; one that starts here is fed by it. Both lists
    // are filled before the node and its links are removed.
    if (connection->port1.get() == &port) feeding.push_back(connection->port0);
    else fed.push_back(connection->port1);
  }
  point->Remove();
  // Joins each source to each target: two feeding and three fed ports give up to six links. Pairs
  // on the same node are skipped, so no node is wired to itself.
  for (auto& a : feeding)
    for (auto& b : fed)
      if (a && b && a->node != b->node) a->ConnectTo(*b);
}

void GameManager::SetMovePointsMode(bool on) {
  if (!graphManager) return;
  for (Node* node : graphManager->localNodes) {
    for (Port* port : node->ports) port->SetDisableClick(on);
    // Points stay clickable so that they can be moved, though their ports, like those of other
    // nodes, are disabled above. The remaining nodes fade, and get their default colour back when
    // the mode ends.
    if (node->ID() == PointID) continue;
    node->SetDisableClick(on);
    node->SetElementColor(on ? kFaded : node->defaultColor);
  }
  for (auto& connection : graphManager->localConnections) connection->SetDisableClick(on);
}

}  // namespace Halfday::GraphDemos::LogicGates
