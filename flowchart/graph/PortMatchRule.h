#pragma once
// The rule the port search of a dragged connection asks before accepting a port: the base
// accepts every pair; an application derives its own. One per scene.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday::Graph {

class Port;

class PortMatchRule : public Engine::Component {
  HALFDAY_COMPONENT(PortMatchRule, "Halfday.Graph.PortMatchRule")

 public:
  // The stored rule; when none (or it was destroyed), the first in the scenes, then stored.
  static PortMatchRule* Instance();
  static void SetInstance(PortMatchRule* rule);

  virtual bool ExecuteRule(const Port& dragged, const Port& found);

 protected:
  void OnDestroy() override;
};

}  // namespace Halfday::Graph
