#pragma once
// Names a node after its object: the node and both its ports take the object's name as their
// id, and the node's port list holds the in port first and the out port second.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

namespace Graph {
class Node;
class Port;
}  // namespace Graph

class UpdatePortID : public Engine::Component {
  HALFDAY_COMPONENT(UpdatePortID, "Halfday::UpdatePortID")

 public:
  static void DescribeFields(Engine::FieldList<UpdatePortID>& f);

  // Logged and nothing changed when a part is missing or the port list has fewer than two.
  void UpdatePort();
  // The in port is set, its object active and the port enabled.
  bool PortIsActive() const;

  Engine::Ref<Graph::Node> _node;
  Engine::Ref<Graph::Port> _portIn;
  Engine::Ref<Graph::Port> _portOut;
};

}  // namespace Halfday
