#pragma once
// The player's path on the story flowchart: every journey scene and the scenes that may follow
// one are shown and connected, then every connection between two journey scenes (adjacent on
// the journey or not) is drawn straight in the highlight look.
#include "flowchart/timeline/NodeLineConfig.h"

#include "engine/kernel/ComponentRegistry.h"

#include <string>

namespace Halfday::Graph {
class GraphManager;
}

namespace Halfday {

class NodeConnectGenerator;

class NodeHightlightConnection : public Engine::Component {
  HALFDAY_COMPONENT(NodeHightlightConnection, "Halfday::NodeHightlightConnection")

 public:
  static void DescribeFields(Engine::FieldList<NodeHightlightConnection>& f);

  // Taken from the same object when it wakes, unless scene data names one.
  Engine::Ref<NodeConnectGenerator> _nodeConnectGenerator;
  Engine::Ref<Graph::GraphManager> _graphManager;
  NodeLineConfig _lineColor;

  const std::string& TimelinePath() const { return _timelinePath; }
  void UpdateTimelinePath();
  void GetCurrentTimelinePath();
  void CreateConnection();

 protected:
  void Wake() override;

 private:
  std::string _timelinePath;
};

}  // namespace Halfday
