/*
 * Builds the play-through chart from the recorded journey and two node tables. Generate removes
 * the last chart, splits the journey into events at its checkpoints, then makes each event's
 * columns and nodes from one table and its links from the other. Links find their nodes by id in
 * the kit's global list, so old nodes must have left that list and an event's nodes must exist
 * before it is linked. Nodes start out inactive, and linking activates those the journey reached
 * and the followers offered beside them.
 */
#include "flowchart/timeline/TimelineNodeCharacterEvent.h"

#include "core/persistence/PersistentDataCenter.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/nodes/UpdatePortID.h"
#include "flowchart/tables/NodeTables.h"
#include "flowchart/tables/TimelineSaveSlot.h"
#include "flowchart/timeline/TimelineInstance.h"
#include "flowchart/timeline/TimelineNodeHolder.h"
#include "story/state/GameplayRecords.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Halfday {

using Engine::Alive;

namespace {

constexpr std::string_view kCheckpoint = "Checkpoint";

// The word may stand anywhere in the name, so both "Checkpoint_Start" and "Scene_Checkpoint"
// count.
bool IsCheckpointName(const std::string& name) { return name.find(kCheckpoint) != std::string::npos; }

// Gone from the kit's lists now (a disabled node leaves them), destroyed at the end of the frame.
void DestroyAtOnce(const Engine::Ref<Engine::GameObject>& object) {
  if (!Alive(object)) return;
  object->SetActive(false);
  Engine::GameObject::Destroy(object);
}

std::string TableName(const Engine::Ref<NodeCollection>& table) {
  return table && !table->_tableFile.empty() ? table->_tableFile : std::string("the node table");
}

}  // namespace

void TimelineNodeCharacterEvent::DescribeFields(Engine::FieldList<TimelineNodeCharacterEvent>& f) {
  f.Add("_contentTransform", &TimelineNodeCharacterEvent::_contentTransform)
      .Add("_contentRootTransform", &TimelineNodeCharacterEvent::_contentRootTransform)
      .Add("_contentPrefab", &TimelineNodeCharacterEvent::_contentPrefab)
      .Add("_nodePrefab", &TimelineNodeCharacterEvent::_nodePrefab)
      .Add("_checkpointPrefab", &TimelineNodeCharacterEvent::_checkpointPrefab)
      .Add("_offsetX", &TimelineNodeCharacterEvent::_offsetX)
      .Add("_nodeCollection", &TimelineNodeCharacterEvent::_nodeCollection)
      .Add("_timelineCollection", &TimelineNodeCharacterEvent::_timelineCollection)
      .Add("_timelineSaveSlot", &TimelineNodeCharacterEvent::_timelineSaveSlot)
      .Add("_lineColor", &TimelineNodeCharacterEvent::_lineColor);
}

Engine::Task<void> TimelineNodeCharacterEvent::Generate(Engine::CancellationToken token) {
  // Keeps the component in memory across the waits, since the coroutine reaches its members
  // through this.
  auto self = shared_from_this();
  // Nodes are destroyed from their own list because the panel moves the shown ones out of their
  // columns, where clearing the columns would no longer reach them.
  for (auto& object : _allNodeObject) DestroyAtOnce(object);
  _allNodeObject.clear();
  _allNodeHolders.clear();
  LastPosition = {0, 0};
  if (Alive(_contentRootTransform)) _contentRootTransform->SetAnchoredPosition({0, 0});

  auto settle = Engine::Delay(SettleSeconds, token);
  co_await settle;

  ClearContent();
  auto center = PersistentDataCenter::Instance();
  auto record = center ? center->GameplayData() : nullptr;
  // Without a record the journey is empty, so no event is split off and the chart stays empty.
  _timelineList = record ? record->GetCurrentTimelineList() : std::vector<std::string>{};
  if (Alive(_nodeCollection)) _nodeCollection->MergeEvent();
  if (Alive(_timelineCollection)) _timelineCollection->MergeEvent();
  // Loaded once for the whole chart and released after GenerateNode. One that fails to load is
  // null, and MakeColumn or MakeNode then refuses each piece that needs it.
  _templates = {Template(_contentPrefab, "column"), Template(_nodePrefab, "node"),
                Template(_checkpointPrefab, "checkpoint")};
  SplitToEventList();
  GenerateNode();
  _templates = {};
  // Done after all events are generated, when the columns have received their ports.
  for (auto& holder : _allNodeHolders)
    if (Alive(holder)) holder->CheckPorts();

  auto redraw = Engine::Delay(RedrawDelaySeconds, token);
  co_await redraw;
  Graph::PLXSystemManager::ChangeIsUpdateLine();
  auto frame = Engine::NextFrame(token);
  co_await frame;
}

void TimelineNodeCharacterEvent::ClearContent() {
  _contentIndex = 0;
  if (!Alive(_contentTransform)) return;
  auto children = _contentTransform->Owner().Children();
  // Starts at 1, so the first child survives. The list is a copy, unaffected by the destroying.
  for (std::size_t i = 1; i < children.size(); ++i) DestroyAtOnce(children[i]);
}

// An event is named by the first entry of the journey and by each entry that follows a checkpoint.
// For the journey A, B, Checkpoint_1, C, D the events are A and C. A checkpoint at the very end
// has no follower and starts none.
void TimelineNodeCharacterEvent::SplitToEventList() {
  _eventJourney.clear();
  if (_timelineList.empty()) return;
  _eventJourney.push_back(_timelineList[0]);
  for (std::size_t i = 0; i + 1 < _timelineList.size(); ++i) {
    if (!IsCheckpointName(_timelineList[i])) continue;
    const std::string& next = _timelineList[i + 1];
    // A repeat is only logged; it is still added below.
    if (std::find(_eventJourney.begin(), _eventJourney.end(), next) != _eventJourney.end())
      Engine::Log::Error("timeline {} already contains event", next);
    _eventJourney.push_back(next);
  }
}

void TimelineNodeCharacterEvent::GenerateNode() {
  for (const std::string& event : _eventJourney) {
    const NodeConnectionList* records = Alive(_nodeCollection) ? _nodeCollection->FindEvent(event) : nullptr;
    if (!records) {
      Engine::Log::Error("timeline {} does not contain event ({})", event, TableName(_nodeCollection));
      // An event the table does not hold is left out and the others are still made.
      continue;
    }
    // Nodes first: the links look both ends up by id and skip those not found.
    UpdateNodeEvent(*records);
    CreateNodeConnection(event);
  }
  // No line redraw while the chart is made: the one redraw is asked for after the wait.
  if (auto* manager = Graph::PLXSystemManager::Instance()) manager->IsUpdate = true;
}

Engine::Ref<Engine::GameObject> TimelineNodeCharacterEvent::Template(const Engine::AssetKey& key, const char* what) {
  if (key.Key.empty()) {
    Engine::Log::Error("TimelineNodeCharacterEvent {}: no {} template is set", Owner().Name(), what);
    return nullptr;
  }
  auto original = Engine::LoadTemplate(key.Key);
  if (!original)
    Engine::Log::Error("TimelineNodeCharacterEvent {}: the {} template templates/{}.json could not be made",
                       Owner().Name(), what, key.Key);
  return original;
}

// Each record gives a column holding its own node and, if it has a group, a second column with one
// node per entry, named after the first. A record X with the group Y, Z gives X in one column and
// Y and Z together in the next. Group entries use the plain node template whatever their name.
void TimelineNodeCharacterEvent::UpdateNodeEvent(const NodeConnectionList& records) {
  for (const NodeConnectionData& record : records) {
    auto column = MakeColumn(record.Name);
    // A column that could not be made takes no index, so the next one leaves no gap.
    if (!column) continue;
    MakeNode(*column, record.Name, IsCheckpointName(record.Name));
    PlaceColumn(*column);
    if (record.Group.empty()) continue;
    auto group = MakeColumn(record.Group.front());
    if (!group) continue;
    for (const std::string& entry : record.Group) MakeNode(*group, entry, false);
    PlaceColumn(*group);
  }
}

Engine::Ref<TimelineNodeHolder> TimelineNodeCharacterEvent::MakeColumn(const std::string& name) {
  if (!_templates.column || !Alive(_contentTransform)) {
    Engine::Log::Error("TimelineNodeCharacterEvent {}: no column for '{}' (template {}, content {})", Owner().Name(),
                       name, _contentPrefab.Key, Alive(_contentTransform) ? "set" : "missing");
    return nullptr;
  }
  auto object = Engine::Instantiate(_templates.column, _contentTransform->OwnerRef());
  if (!object) return nullptr;
  object->SetName(name);
  auto holder = object->GetComponent<TimelineNodeHolder>();
  if (!holder) holder = object->AddComponent<TimelineNodeHolder>();
  // Kept so that Generate can check the ports once all columns are filled.
  _allNodeHolders.push_back(holder);
  return holder;
}

void TimelineNodeCharacterEvent::MakeNode(TimelineNodeHolder& column, const std::string& name, bool checkpoint) {
  const auto& original = checkpoint ? _templates.checkpoint : _templates.node;
  if (!original) {
    Engine::Log::Error("TimelineNodeCharacterEvent {}: no node for '{}': the {} template {} is missing", Owner().Name(),
                       name, checkpoint ? "checkpoint" : "node", checkpoint ? _checkpointPrefab.Key : _nodePrefab.Key);
    return;
  }
  auto object = Engine::Instantiate(original, column.OwnerRef());
  if (!object) return;
  UpdateNodeName(*object, name, checkpoint);
  // Recorded for the next Generate, which destroys the node wherever it has been moved by then.
  _allNodeObject.push_back(object);
  column.AddPort(object->GetComponent<UpdatePortID>());
}

void TimelineNodeCharacterEvent::UpdateNodeName(Engine::GameObject& node, const std::string& name, bool checkpoint) {
  // With no slot table the node gets the same value as a scene without an entry, so no reload is
  // offered.
  const int slot = Alive(_timelineSaveSlot) ? _timelineSaveSlot->GetSaveslot(name) : TimelineSaveSlot::NoSlot;
  node.SetName(name);
  if (auto ports = node.GetComponent<UpdatePortID>()) ports->UpdatePort();
  else Engine::Log::Error("TimelineNodeCharacterEvent: the node '{}' has no UpdatePortID", name);
  auto controller = node.GetComponent<TimelineNodeController>();
  if (!controller) {
    Engine::Log::Error("TimelineNodeCharacterEvent: the node '{}' has no TimelineNodeController", name);
    return;
  }
  controller->_gameSlot = slot;
  controller->SetIsCheckpoint(checkpoint);
  // Nodes start inactive; CreateNodeConnection activates the followers and Link both ends of a
  // link.
  controller->ActiveChild(false);
}

void TimelineNodeCharacterEvent::PlaceColumn(TimelineNodeHolder& column) {
  // Columns stand at multiples of the offset in the order they are placed: the first at 0, the
  // third at twice _offsetX.
  Engine::RectTransform::Ensure(column.Owner())->SetAnchoredPosition({_offsetX * static_cast<float>(_contentIndex), 0});
  ++_contentIndex;
}

bool TimelineNodeCharacterEvent::JourneyContains(const std::string& name) const {
  return std::find(_timelineList.begin(), _timelineList.end(), name) != _timelineList.end();
}

// Walks the whole journey once for each event. Entries whose node is not made yet are passed over,
// so a checkpoint is joined to the next event during that later event's pass.
void TimelineNodeCharacterEvent::CreateNodeConnection(const std::string& eventName) {
  // Index of the event the next checkpoint leads to. It starts at 1 because the first event opens
  // the journey. With the events A and C, the first checkpoint is joined to C. It moves on only
  // after a link is asked for.
  std::size_t k = 1;
  for (std::size_t i = 0; i + 1 < _timelineList.size(); ++i) {
    const std::string& sourceId = _timelineList[i];
    Graph::Node* source = TimelineInstance::FindNode(sourceId);
    if (!source) continue;
    const NodeConnectionList* followers =
        Alive(_timelineCollection) ? _timelineCollection->FindEvent(eventName) : nullptr;
    // An event missing from this table gets no links in its pass, not even from checkpoints.
    if (!followers) continue;
    if (IsCheckpointName(sourceId)) {
      if (k < _eventJourney.size()) {
        const std::string& next = _eventJourney[k];
        Graph::Node* target = TimelineInstance::FindNode(next);
        if (target && JourneyContains(next)) {
          Link(*source, *target);
          ++k;
        }
      }
      // A checkpoint's follower comes from the journey, so the table's records are not consulted
      // for it.
      continue;
    }
    for (const NodeConnectionData& record : *followers) {
      if (record.Name != sourceId) continue;
      for (const std::string& entry : record.Group) {
        Graph::Node* target = TimelineInstance::FindNode(entry);
        if (!target) continue;
        // A possible follower is activated even if the player never went there; the line is drawn
        // only to one found in the journey.
        if (auto controller = target->GetComponent<TimelineNodeController>()) controller->ActiveChild(true);
        if (JourneyContains(entry)) Link(*source, *target);
      }
    }
  }
}

void TimelineNodeCharacterEvent::Link(Graph::Node& source, Graph::Node& target) {
  // Both ends are marked before the ports are checked, so a node without ports still shows as
  // reached although no line can be made.
  for (Graph::Node* node : {&source, &target}) {
    auto controller = node->Owner().GetComponentInParent<TimelineNodeController>();
    if (!controller) continue;
    controller->SetIsNodeConnected(true);
    controller->ActiveChild(true);
    controller->UpdateLock(true);
  }
  auto from = source.GetComponent<UpdatePortID>();
  auto to = target.GetComponent<UpdatePortID>();
  if (!from || !to || !Alive(from->_portOut) || !Alive(to->_portIn)) {
    Engine::Log::Error("TimelineNodeCharacterEvent: no ports to link '{}' to '{}'", source.Owner().Name(),
                       target.Owner().Name());
    return;
  }
  // The link joins the source node's graph (its out port takes the node's graph when enabled),
  // not whichever graph registered first.
  if (source.graphManager) from->_portOut->graphManager = source.graphManager;
  auto connection = Graph::Connection::NewConnection(*from->_portOut, *to->_portIn);
  if (!connection) {
    Engine::Log::Error("TimelineNodeCharacterEvent: '{}' has no graph to link '{}' in", source.Owner().Name(),
                       target.Owner().Name());
    return;
  }
  connection->SetID(source.Owner().Name() + "-" + target.Owner().Name());
  _lineColor.ApplyTo(*connection);
}

}  // namespace Halfday
