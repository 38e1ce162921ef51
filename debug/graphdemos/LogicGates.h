#pragma once
// The logic-gate demonstration: gate nodes joined by wires, solved on every run of the kit's
// update hook; a wire's markers run while the gate at its start outputs true. Ctrl held lets
// only the wire points be picked and dragged; a right click (or a left click with Alt held)
// on a wire splits it with a new point, on a point's port dissolves the point.
#include "engine/kernel/ComponentRegistry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {
class Image;
class Text;
class Toggle;
}  // namespace Engine

namespace Halfday::Graph {
class Connection;
class GraphManager;
class Node;
class Port;
}  // namespace Halfday::Graph

namespace Halfday::GraphDemos::LogicGates {

// A gate on a node's object; its inputs are the node's _in ports in port order.
class Gate : public Engine::Component {
 public:
  Graph::Node* node = nullptr;
  std::vector<bool> inputs;
  std::vector<Graph::Node*> solved;  // upstream nodes already descended into; never emptied

  virtual bool Output() { return _output; }
  void SetOutput(bool value) { _output = value; }
  // One flag per _in port: whether any port joined to it belongs to a gate that outputs true.
  void GetInputs();
  virtual void Solve() = 0;

  // The gate on a node's object, or none.
  static Gate* Of(const Graph::Node* node);

 protected:
  void OnEnable() override;
  // Input i, false when the node has fewer _in ports (logged once per gate).
  bool Input(std::size_t i);

  bool _output = false;

 private:
  bool _warned = false;
};

class ANDGate : public Gate {
  HALFDAY_COMPONENT(ANDGate, "Halfday.GraphDemos.ANDGate")
 public:
  void Solve() override;
};

class ORGate : public Gate {
  HALFDAY_COMPONENT(ORGate, "Halfday.GraphDemos.ORGate")
 public:
  void Solve() override;
};

class XORGate : public Gate {
  HALFDAY_COMPONENT(XORGate, "Halfday.GraphDemos.XORGate")
 public:
  void Solve() override;
};

class NOTGate : public Gate {
  HALFDAY_COMPONENT(NOTGate, "Halfday.GraphDemos.NOTGate")
 public:
  void Solve() override;
};

class ValueGate : public Gate {
  HALFDAY_COMPONENT(ValueGate, "Halfday.GraphDemos.ValueGate")
 public:
  static void DescribeFields(Engine::FieldList<ValueGate>& f);
  bool value = false;
  void Solve() override { _output = value; }
  // Flips the value (a button on the node).
  void Switch() { value = !value; }
};

// Shows its input: "ON" on green or "OFF" on grey.
class EndGate : public Gate {
  HALFDAY_COMPONENT(EndGate, "Halfday.GraphDemos.EndGate")
 public:
  void Solve() override;

 protected:
  void OnEnable() override;

 private:
  Engine::Image* _image = nullptr;
  Engine::Text* _text = nullptr;
};

// A wire junction (its node's id is "POINT", one _all port). A point left without any wire
// vanishes once the finger is lifted.
class PointGate : public Gate {
  HALFDAY_COMPONENT(PointGate, "Halfday.GraphDemos.PointGate")
 public:
  bool Output() override;
  void Solve() override;

 private:
  void WalkBack(Graph::Node& from);
};

class GameManager : public Engine::Component {
  HALFDAY_COMPONENT(GameManager, "Halfday.GraphDemos.LogicGatesGameManager")

 public:
  static void DescribeFields(Engine::FieldList<GameManager>& f);
  static constexpr const char* PointID = "POINT";

  Engine::Ref<Graph::GraphManager> graphManager;
  Engine::Ref<Graph::Node> pointNode;
  Engine::Ref<Engine::Toggle> toggleMovePoints, toggleAddPoints, toggleHelp;

  // One hook run: solve every gate, set the wires' animation, then the keys and clicks.
  void Step();
  void SetMovePointsMode(bool on);
  // A new point on the wire at the position, joined to both of the wire's ports.
  Graph::Node* SplitConnection(const std::shared_ptr<Graph::Connection>& connection, Engine::Vector3 position);
  // Removes the point of the port and joins every port feeding it to every port it fed.
  void DissolvePoint(Graph::Port& port);

 protected:
  void OnEnable() override;
  // The gates are solved and the wires animated on every frame while the demo runs.
  void Update() override;
  void OnDisable() override;

 private:
  void Solve(Gate& gate);
  void ReadKeys();
  bool _ctrl = false, _alt = false, _primary = false, _secondary = false;
  int _moveListener = 0;
};

}  // namespace Halfday::GraphDemos::LogicGates
