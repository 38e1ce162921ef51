#pragma once
// Developer actions on the live flowchart, bound to buttons in scene data: every node of the
// graph kit's list shown or hidden, unlocked, or re-named after its object. Nodes whose object
// lacks the component an action needs are passed over.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class NodeTools : public Engine::Component {
  HALFDAY_COMPONENT(NodeTools, "Halfday::NodeTools")

 public:
  static void DescribeFields(Engine::FieldList<NodeTools>& f);

  void ShowAllNodes(bool show);
  void UnlockAllNodes();
  void UpdatePort();

 private:
  // Scene data binds operations without arguments.
  void ShowAll() { ShowAllNodes(true); }
  void HideAll() { ShowAllNodes(false); }
};

// The save-slot tool's port step on the live graph: every node re-named after its object, a
// node without UpdatePortID reported.
class NodeUpdatePort : public Engine::Component {
  HALFDAY_COMPONENT(NodeUpdatePort, "Halfday::NodeUpdatePort")

 public:
  static void DescribeFields(Engine::FieldList<NodeUpdatePort>& f);
  void UpdatePorts();
};

}  // namespace Halfday
