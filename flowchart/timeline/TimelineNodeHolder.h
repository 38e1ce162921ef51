#pragma once
// A generated column of the play-through chart: the nodes it holds, each once. A column whose
// nodes all stayed hidden switches itself off, so the build never collects them.
#include "engine/kernel/ComponentRegistry.h"

#include <vector>

namespace Halfday {

class UpdatePortID;

class TimelineNodeHolder : public Engine::Component {
  HALFDAY_COMPONENT(TimelineNodeHolder, "Halfday::TimelineNodeHolder")

 public:
  std::vector<Engine::Ref<UpdatePortID>> _nodePorts;

  void AddPort(const Engine::Ref<UpdatePortID>& port);
  void CheckPorts();
};

}  // namespace Halfday
