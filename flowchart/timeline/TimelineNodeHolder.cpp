/*
 * Keeps a column's ports free of nulls and repeats, and switches the column's object off when none
 * of them is active.
 */
#include "flowchart/timeline/TimelineNodeHolder.h"

#include "flowchart/nodes/UpdatePortID.h"

#include <algorithm>

namespace Halfday {

void TimelineNodeHolder::AddPort(const Engine::Ref<UpdatePortID>& port) {
  if (port && std::find(_nodePorts.begin(), _nodePorts.end(), port) == _nodePorts.end()) _nodePorts.push_back(port);
}

void TimelineNodeHolder::CheckPorts() {
  // With no ports at all any_of gives false, so an empty column is switched off too.
  const bool anyShown = std::any_of(_nodePorts.begin(), _nodePorts.end(),
                                    [](const auto& port) { return Engine::Alive(port) && port->PortIsActive(); });
  if (!anyShown) Owner().SetActive(false);
}

}  // namespace Halfday
