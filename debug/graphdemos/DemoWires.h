#pragma once
// The wires a demonstration scene starts with: pairs of ports joined on the first frame, when
// every port has found its node. Scene data: "wires": [[{"ref": "aOut"}, {"ref": "bIn"}], ...].
#include "engine/kernel/ComponentRegistry.h"

#include <utility>
#include <vector>

namespace Halfday::Graph {
class Port;
}

namespace Halfday::GraphDemos {

class DemoWires : public Engine::Component {
  HALFDAY_COMPONENT(DemoWires, "Halfday.GraphDemos.DemoWires")

 public:
  static void DescribeFields(Engine::FieldList<DemoWires>& f);
  std::vector<std::pair<Engine::Ref<Graph::Port>, Engine::Ref<Graph::Port>>> wires;

 protected:
  void FirstFrame() override;
};

}  // namespace Halfday::GraphDemos
