/*
 * Labels connections automatically as they are added. An enabled rule listens for the
 * ConnectionAdded event, and its handler calls the virtual ExecuteRule, where each derived rule
 * chooses the text, then corrects the new label's scale.
 */
#include "flowchart/graph/ConnectionLabelRule.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/ConnectionLabel.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

namespace Halfday::Graph {

bool ConnectionLabelRule::warnMultipleRulesInScene = true;

void ConnectionLabelRule::Wake() {
  if (!warnMultipleRulesInScene || !Engine::Runtime::HasCurrent()) return;
  int count = 0;
  Engine::Runtime::Current().Scenes().ForEachActiveObject([&count](Engine::GameObject& o) {
    count += static_cast<int>(o.GetComponents<ConnectionLabelRule>().size());
    // Two rules are enough to warn, so counting further has no use.
    return count < 2;
  });
  if (count > 1)
    Engine::Log::Warning(
        "There are multiple Connection Label Rules in the scene. If that is intentional you can disable this warning "
        "at the rule inspector");
}

void ConnectionLabelRule::OnEnable() {
  if (_listening) return;
  // The callback holds a plain this, so the subscription must end in OnDisable before the rule
  // goes away. _listening keeps repeated calls from subscribing twice.
  _listener = PLXSystemManager::PLXEvents().StartListening(PLXEventType::ConnectionAdded,
                                                           [this](IElement* e) { ExecuteConnectionLabelRule(e); });
  _listening = true;
}

void ConnectionLabelRule::OnDisable() {
  if (!_listening) return;
  PLXSystemManager::PLXEvents().StopListening(PLXEventType::ConnectionAdded, _listener);
  _listening = false;
}

void ConnectionLabelRule::ExecuteConnectionLabelRule(IElement* element) {
  auto* connection = dynamic_cast<Connection*>(element);
  if (!connection) return;
  ExecuteRule(*connection);
  auto manager = connection->graphManager.lock();
  // A rule may decline to set a label, so this is checked after it has run.
  if (!connection->label || !manager || !manager->lineRenderer) return;
  float r = manager->lineRenderer->RectScaleX();
  // Applied even when the label's adjustScaleOnUpdate is off, so it starts at the right size: a
  // renderer scale of 2 gives 0.5.
  connection->label->Owner().LocalTransform().LocalScale = {1 / r, 1 / r, 1};
}

void ConnectionLabelRule::ExecuteRule(Connection&) {}

void FixedLabelRule::ExecuteRule(Connection& connection) { connection.SetLabel(label); }

// Picks the node by the same polarity cases that order the ends at creation: Out with In starts at
// port0, In with All at port1, and In with In at port0. The result is null when the chosen port
// has no node.
Node* StartNodeIDRule::StartNode(const Connection& c) {
  if (!c.port0 || !c.port1) return nullptr;
  const PolarityType first = c.port0->Polarity(), second = c.port1->Polarity();
  const bool firstStarts = first == PolarityType::Out || (first == PolarityType::In && second == PolarityType::In) ||
                           (first == PolarityType::All && second != PolarityType::Out);
  return firstStarts ? c.port0->node : c.port1->node;
}

void StartNodeIDRule::ExecuteRule(Connection& connection) {
  if (Node* node = StartNode(connection)) connection.SetLabel(node->ID());
}

// Joins the IDs in port order, as in "A : B"; with either node absent the connection keeps
// whatever label it had.
void StartPlusEndNodeIDsRule::ExecuteRule(Connection& connection) {
  if (!connection.port0 || !connection.port1 || !connection.port0->node || !connection.port1->node) return;
  connection.SetLabel(connection.port0->node->ID() + " : " + connection.port1->node->ID());
}

}  // namespace Halfday::Graph
