/*
 * Gives a node and its two ports one shared id, the name of the object they sit on, and puts the
 * ports into fixed places in the node's list.
 */
#include "flowchart/nodes/UpdatePortID.h"

#include "flowchart/graph/Node.h"
#include "flowchart/graph/Port.h"

#include "engine/kernel/Log.h"

namespace Halfday {

void UpdatePortID::DescribeFields(Engine::FieldList<UpdatePortID>& f) {
  f.Add("_node", &UpdatePortID::_node);
  f.Add("_portIn", &UpdatePortID::_portIn);
  f.Add("_portOut", &UpdatePortID::_portOut);
}

void UpdatePortID::UpdatePort() {
  // The size check covers the writes to ports[0] and ports[1] below, which replace existing
  // entries and never grow the list.
  if (!Engine::Alive(_node) || !Engine::Alive(_portIn) || !Engine::Alive(_portOut) || _node->ports.size() < 2) {
    Engine::Log::Error("UpdatePortID on {}: needs a node with two port entries and both ports", Owner().Name());
    return;
  }
  const std::string& name = Owner().Name();
  _node->SetID(name);
  _portIn->SetID(name);
  _portOut->SetID(name);
  _node->ports[0] = _portIn.get();
  _node->ports[1] = _portOut.get();
}

bool UpdatePortID::PortIsActive() const {
  return Engine::Alive(_portIn) && _portIn->Owner().ActiveInHierarchy() && _portIn->Enabled();
}

}  // namespace Halfday
