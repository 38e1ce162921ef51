#pragma once
// The story flowchart's routes: nine route tables of scene data (scene id to the scenes that may
// follow it), merged so that the first table in the merge order wins a key; the node states set
// from them, and every shown scene connected to its shown followers with one inert line look.
// A run that starts while one is running returns at once; each run ends with one redraw request.
// A run's lines are all taken again once every connection is made, spread over frames as well.
#include "flowchart/timeline/NodeLineConfig.h"

#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Halfday::Graph {
class Connection;
class GraphManager;
class Node;
}  // namespace Halfday::Graph

namespace Halfday {

class NodeConnectGenerator : public Engine::Component {
  HALFDAY_COMPONENT(NodeConnectGenerator, "Halfday::NodeConnectGenerator")

 public:
  static void DescribeFields(Engine::FieldList<NodeConnectGenerator>& f);

  // Scene data, [["Teyra_Prologue_S1", ["Teyra_Prologue_S2"]], ...].
  using RouteTable = std::vector<std::pair<std::string, std::vector<std::string>>>;
  RouteTable _prologueConnection, _teyraConnection, _volmarinConnection, _endprologueNodeConnection,
      _ossicNodeConnection, _mainNodeConnection, _mirevaNodeConnection, _daskaNodeConnection, _checkpointNodeConnection;
  // None: the first registered graph manager.
  Engine::Ref<Graph::GraphManager> _graphManager;
  NodeLineConfig _lineColor;

  // Merged keys in the order they were added, each with its table's list.
  using MergedMap = std::vector<std::pair<std::string, const std::vector<std::string>*>>;
  const MergedMap& MergeNodeConnection() const { return _merged; }
  // The followers of a merged key; null when the merged map has none.
  const std::vector<std::string>* Followers(const std::string& id) const;

  bool IsUpdate() const { return _isUpdate; }
  Engine::Task<void> UpdateNodeConnection();
  void MergeAllConnections();
  void MergeConnectionDictionary(const RouteTable& table);
  void ClearMergeConnection();
  void BuildNodeCache();
  Graph::Node* FindNode(const std::string& id);
  void UpdateNodeStatus();
  // Connects every shown scene to its shown followers, at most ConnectionsPerFrame a frame: a
  // large chart spreads over frames (a small one finishes at once).
  Engine::Task<void> UpdateNode();
  static constexpr std::size_t ConnectionsPerFrame = 400;
  // Takes every line of the graph again, at most LinesPerFrame a frame; after routes connected
  // over frames, from the next frame on.
  Engine::Task<void> UpdateLine();
  static constexpr std::size_t LinesPerFrame = 500;
  // Shows the scene and its followers (when showNodeIn), connected in the route look.
  void CreateConnectionById(const std::string& id, bool showNodeIn);
  Graph::GraphManager* ResolveGraphManager() const;
  void ApplyConnectionStyle(Graph::Connection* connection) const;

 private:
  // Connects the source's out port to the target's in port when both exist.
  void Connect(Graph::Node& source, Graph::Node& target, Graph::GraphManager& graph, const std::string& id) const;

  MergedMap _merged;
  std::unordered_map<std::string, std::size_t> _mergedIndex;
  std::unordered_map<std::string, std::weak_ptr<Graph::Node>> _nodeCache;
  bool _isUpdate = false;
  bool _spread = false;  // the last UpdateNode paused for a frame
};

}  // namespace Halfday
