#pragma once
// Makes every connection follow its ports on each run of the kit's update hook.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday::Graph {

class GraphManager;

class ConstantUpdateLines : public Engine::Component {
  HALFDAY_COMPONENT(ConstantUpdateLines, "Halfday.Graph.ConstantUpdateLines")

 public:
  GraphManager* graphManager = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Halfday::Graph
