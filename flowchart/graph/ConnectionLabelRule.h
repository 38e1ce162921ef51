#pragma once
// Rules that give every newly registered connection a label (the kit's ConnectionAdded), then
// scale the label by 1 / the line renderer's x scale so it keeps its size under zoom. Several
// rules in one scene all act, in the order they started listening (the last one's text stays);
// waking with more than one logs a warning unless warnMultipleRulesInScene is cleared.
#include "engine/kernel/ComponentRegistry.h"

#include <string>

namespace Halfday::Graph {

class Connection;
class IElement;
class Node;

class ConnectionLabelRule : public Engine::Component {
 public:
  static bool warnMultipleRulesInScene;

  void ExecuteConnectionLabelRule(IElement* element);
  virtual void ExecuteRule(Connection& connection);

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _listener = 0;
  bool _listening = false;
};

class FixedLabelRule : public ConnectionLabelRule {
  HALFDAY_COMPONENT(FixedLabelRule, "Halfday.Graph.FixedLabelRule")

 public:
  static void DescribeFields(Engine::FieldList<FixedLabelRule>& f) { f.Add("label", &FixedLabelRule::label); }
  std::string label = "Connection";
  void ExecuteRule(Connection& connection) override;
};

// The ID of the connection's start node, by its ports' polarities (StartNode).
class StartNodeIDRule : public ConnectionLabelRule {
  HALFDAY_COMPONENT(StartNodeIDRule, "Halfday.Graph.StartNodeIDRule")

 public:
  void ExecuteRule(Connection& connection) override;
  // An out first port, or in/in, or all with in or all: the first port's node; else the
  // second's. nullptr when that port has no node.
  static Node* StartNode(const Connection& connection);
};

// "<first port's node ID> : <second port's node ID>".
class StartPlusEndNodeIDsRule : public ConnectionLabelRule {
  HALFDAY_COMPONENT(StartPlusEndNodeIDsRule, "Halfday.Graph.StartPlusEndNodeIDsRule")

 public:
  void ExecuteRule(Connection& connection) override;
};

}  // namespace Halfday::Graph
