/*
 * Restyles the player's journey on the story flowchart. UpdateTimelinePath copies the saved
 * journey into _timelinePath, has connections made from its entries, then gives the matching lines
 * the look held in _lineColor. The copy must come first, because both later steps split that same
 * string.
 */
#include "flowchart/story/NodeHightlightConnection.h"

#include "core/persistence/PersistentDataCenter.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/story/JourneyHighlight.h"
#include "flowchart/story/NodeConnectGenerator.h"
#include "story/state/GameplayRecords.h"

#include "engine/kernel/Log.h"

namespace Halfday {

using Engine::Alive;

void NodeHightlightConnection::DescribeFields(Engine::FieldList<NodeHightlightConnection>& f) {
  f.Add("_nodeConnectGenerator", &NodeHightlightConnection::_nodeConnectGenerator)
      .Add("_graphManager", &NodeHightlightConnection::_graphManager)
      .Add("_lineColor", &NodeHightlightConnection::_lineColor);
}

void NodeHightlightConnection::Wake() {
  if (!_nodeConnectGenerator) _nodeConnectGenerator = GetComponent<NodeConnectGenerator>();
}

void NodeHightlightConnection::UpdateTimelinePath() {
  GetCurrentTimelinePath();
  // Made before the search below, so that connections added here can be among those it finds.
  CreateConnection();
  if (_timelinePath.empty()) {
    Engine::Log::Error("Timeline path is null or empty. Cannot highlight connections.");
    return;
  }
  if (Alive(_graphManager)) {
    for (Graph::Connection* connection :
         FindJourneyConnections(_graphManager->localConnections, SplitJourney(_timelinePath))) {
      connection->curveStyle = Graph::CurveStyle::Line;
      connection->line.startWidth = _lineColor.StartWith;
      connection->line.endWidth = _lineColor.EndWith;
      connection->line.lineStyle = _lineColor.LineStyle;
      connection->line.color = _lineColor.Color;
      connection->UpdateLine(true);
    }
  }
  Graph::PLXSystemManager::ChangeIsUpdateLine();
}

void NodeHightlightConnection::GetCurrentTimelinePath() {
  auto center = PersistentDataCenter::Instance();
  auto record = center ? center->GameplayData() : nullptr;
  // A missing center, record or data gives an empty path, which UpdateTimelinePath logs as an
  // error.
  _timelinePath = record && record->Data ? record->Data->CurrentTimeline : std::string();
}

void NodeHightlightConnection::CreateConnection() {
  if (!Alive(_nodeConnectGenerator)) return;
  const auto entries = SplitJourney(_timelinePath);
  // The last entry starts no route of its own: three entries give calls for indexes 0 and 1.
  // Writing i + 1 on the left avoids size() - 1, which would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) _nodeConnectGenerator->CreateConnectionById(entries[i], true);
}

}  // namespace Halfday
