#pragma once
// The play-through chart's generator: from the journey (the clips played, in order) it makes
// one event per stretch after a checkpoint, a column of scene nodes for every record of the
// event's node-table list (and a second column for the scenes grouped under it), shows the
// scenes that may follow a journey scene and links those on the journey with the kit's
// connections, then asks for one redraw of every line a second later.
//
// A journey entry the node table lacks, a missing template or a node the link cannot find is
// logged (naming the table file or template and the entry) and skipped: the chart still opens.
#include "flowchart/tables/NodeConnectionData.h"
#include "flowchart/timeline/NodeLineConfig.h"

#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/SceneData.h"
#include "engine/kernel/Task.h"

#include <string>
#include <vector>

namespace Engine {
class RectTransform;
}

namespace Halfday::Graph {
class Node;
}

namespace Halfday {

class NodeCollection;
class TimelineCollection;
class TimelineNodeHolder;
class TimelineSaveSlot;

class TimelineNodeCharacterEvent : public Engine::Component {
  HALFDAY_COMPONENT(TimelineNodeCharacterEvent, "Halfday::TimelineNodeCharacterEvent")

 public:
  static void DescribeFields(Engine::FieldList<TimelineNodeCharacterEvent>& f);

  static constexpr double SettleSeconds = 0.1;
  static constexpr double RedrawDelaySeconds = 1;

  // Scene data.
  Engine::Ref<Engine::RectTransform> _contentTransform;      // parent of the columns; its first child stays
  Engine::Ref<Engine::RectTransform> _contentRootTransform;  // the content root
  Engine::AssetKey _contentPrefab;                           // a column
  Engine::AssetKey _nodePrefab;                              // a scene node
  Engine::AssetKey _checkpointPrefab;                        // a checkpoint node
  float _offsetX = 400;
  Engine::Ref<NodeCollection> _nodeCollection;
  Engine::Ref<TimelineCollection> _timelineCollection;
  Engine::Ref<TimelineSaveSlot> _timelineSaveSlot;
  NodeLineConfig _lineColor;

  // The last build.
  std::vector<std::string> _timelineList;  // the journey
  std::vector<std::string> _eventJourney;  // the events whose columns are made
  std::vector<Engine::Ref<Engine::GameObject>> _allNodeObject;
  std::vector<Engine::Ref<TimelineNodeHolder>> _allNodeHolders;
  int _contentIndex = 0;
  Engine::Vector2 LastPosition{0, 0};

  // Rebuilds the chart; a cancelled token ends it at its next wait.
  Engine::Task<void> Generate(Engine::CancellationToken token);

  void SplitToEventList();
  void GenerateNode();

 private:
  struct Templates {
    Engine::Ref<Engine::GameObject> column, node, checkpoint;
  };
  void ClearContent();
  void UpdateNodeEvent(const NodeConnectionList& records);
  Engine::Ref<TimelineNodeHolder> MakeColumn(const std::string& name);
  void MakeNode(TimelineNodeHolder& column, const std::string& name, bool checkpoint);
  void UpdateNodeName(Engine::GameObject& node, const std::string& name, bool checkpoint);
  void PlaceColumn(TimelineNodeHolder& column);
  void CreateNodeConnection(const std::string& eventName);
  void Link(Graph::Node& source, Graph::Node& target);
  bool JourneyContains(const std::string& name) const;
  Engine::Ref<Engine::GameObject> Template(const Engine::AssetKey& key, const char* what);

  Templates _templates;
};

}  // namespace Halfday
