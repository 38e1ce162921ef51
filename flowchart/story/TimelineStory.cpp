/*
 * Builds the story chart when the canvas group's alpha changes to a positive value, and puts the
 * content root back on close or disable. Build merges the tables, waits for CheckTimelineJourney
 * to fill activeNodes and for the connection controller to start, then reparents, fits and
 * scrolls. The later steps work on the nodes that the journey step collected. _build is the ticket
 * shared by builds and resets: a build remembers its number, and Overtaken tells it that a newer
 * one was given out.
 */
#include "flowchart/story/TimelineStory.h"

#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/story/NodeConnectionController.h"
#include "flowchart/timeline/ChartFocus.h"
#include "flowchart/tables/NodeTables.h"
#include "story/state/GameplayRecords.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"

#include <algorithm>
#include <unordered_map>

namespace Halfday {

using Engine::Alive;

namespace {

// Returns the first record, in merge order, whose Name contains the watched text or whose Group
// holds exactly that text. The name test is a substring search, so "Main_N1" finds a record named
// "Main_N1_S1". Records with an empty group are passed over even when their name matches. The
// pointer leads into the table's list and lasts only until that list changes.
const NodeConnectionData* JourneyRecord(const NodeCollection& table, const std::string& watched) {
  for (const auto& [key, list] : table.AllEvent()) {
    if (!list) continue;
    for (const auto& record : *list) {
      if (record.Group.empty()) continue;
      if (record.Name.find(watched) != std::string::npos ||
          std::find(record.Group.begin(), record.Group.end(), watched) != record.Group.end())
        return &record;
    }
  }
  return nullptr;
}

// Takes the text after the last bar: "A|B|C" gives "C", and a journey without a bar is returned
// whole. No saved journey gives an empty string, which the caller takes as nothing to focus on.
std::string LastJourneyEntry() {
  auto center = PersistentDataCenter::Instance();
  auto record = center ? center->GameplayData() : nullptr;
  if (!record || !record->Data || record->Data->CurrentTimeline.empty()) return {};
  const std::string& journey = record->Data->CurrentTimeline;
  const auto bar = journey.rfind('|');
  return bar == std::string::npos ? journey : journey.substr(bar + 1);
}

}  // namespace

void TimelineStory::DescribeFields(Engine::FieldList<TimelineStory>& f) {
  f.Add("_nodeConnectionController", &TimelineStory::_nodeConnectionController)
      .Add("_nodeCollection", &TimelineStory::_nodeCollection)
      .Add("_timelineCollection", &TimelineStory::_timelineCollection)
      .Add("_canvasGroup", &TimelineStory::_canvasGroup)
      .Add("contentRectTransform", &TimelineStory::contentRectTransform)
      .Add("contentRootTransform", &TimelineStory::contentRootTransform)
      .Add("viewportRectTransform", &TimelineStory::viewportRectTransform)
      .Add("scrollRect", &TimelineStory::scrollRect)
      .Add("graphManager", &TimelineStory::graphManager)
      .Add("offsetFromEdge", &TimelineStory::offsetFromEdge);
  f.AddOperation("CleanupContentChildren", &TimelineStory::CleanupContentChildren)
      .AddOperation("CenterContentRoot", &TimelineStory::CenterContentRoot)
      .AddOperation("TrySetPos", &TimelineStory::TrySetPos);
}

void TimelineStory::OnEnable() {
  if (Alive(_canvasGroup)) {
    // The closure keeps its own copy of the reference. A group that has since been destroyed reads
    // as alpha 0, which starts no build.
    auto group = _canvasGroup;
    auto alpha = Engine::ObserveEveryValueChanged([group] { return Alive(group) ? group->Alpha() : 0.0f; });
    _disposables.Add(alpha.Subscribe([this](float value) {
      // A fade in steps can start several builds, one for each positive value that arrives. The
      // shared pointer passed along keeps the screen's object in memory while the forgotten task
      // waits.
      if (value > 0) Build(std::static_pointer_cast<TimelineStory>(shared_from_this())).Forget();
    }));
  } else {
    Engine::Log::Error("TimelineStory {}: no canvas group; the story chart is never built", Owner().Name());
  }
  _disposables.Add(GamePlayEvents::OnCloseGameTimeline().Subscribe([this](Engine::Unit) { TryReset(); }));
  GamePlayEvents::OnTimelineLoadComplete().OnNext();
}

void TimelineStory::OnDisable() {
  TryReset();
  // Both closures capture the bare this pointer, and OnEnable subscribes anew, so the old
  // subscriptions must end here.
  _disposables.Clear();
}

Engine::Task<void> TimelineStory::Build(std::shared_ptr<TimelineStory> self) {
  // The root goes back before a rebuild because the fitting saves the position it finds. Without
  // this, a second build would save the already shifted one.
  if (self->_haveSetup) self->TryReset();
  // Taken after the reset, which raises _build as well: from 4, the reset makes 5 and this build
  // gets 6. CheckTimelineJourney reads the same number when it starts.
  const std::uint64_t build = ++self->_build;
  if (Alive(self->_nodeCollection)) self->_nodeCollection->MergeEvent();
  if (Alive(self->_timelineCollection)) self->_timelineCollection->MergeEvent();
  auto journey = self->CheckTimelineJourney();
  co_await journey;
  // During the wait a newer build may have cleared activeNodes or a reset may have closed the
  // chart, so this build must not go on to the layout.
  if (self->Overtaken(build)) co_return;
  if (Alive(self->_nodeConnectionController)) {
    auto controller = self->_nodeConnectionController;
    auto start = controller->ComponentStart();
    co_await start;
  }
  if (!Alive(self)) co_return;
  // Reparenting comes first because anchored positions can be compared only under one parent.
  // Scrolling comes last because the fitting resizes the content and moves the root.
  self->ReparentNodesToContentRoot();
  self->AdjustContentSizeToFitNodes();
  self->TryAdjustCameraPosition();
}

void TimelineStory::ShowNode(Graph::Node& node) {
  if (auto controller = node.Owner().GetComponentInParent<TimelineNodeController>()) controller->ActiveChild(true);
  // The insert succeeds only for a node not yet shown, so one named by two records is listed, and
  // later measured, once.
  if (_shown.insert(&node).second) activeNodes.push_back(std::static_pointer_cast<Graph::Node>(node.shared_from_this()));
}

Engine::Task<void> TimelineStory::CheckTimelineJourney() {
  auto self = shared_from_this();  // held through the frames a long list takes
  const std::uint64_t build = _build;
  // _shown mirrors activeNodes and must be emptied with it, or nodes from the previous build would
  // be kept out of the new list. Lowering hasReparented lets the new set be moved under the root.
  activeNodes.clear();
  _shown.clear();
  hasReparented = false;
  auto center = PersistentDataCenter::Instance();
  auto permanent = center ? center->VideoPermanantWatchedData() : nullptr;
  if (permanent && permanent->Data && Alive(_nodeCollection)) {
    // A copy: showing a node may record nothing, but a watcher could.
    const std::vector<std::string> watched = permanent->Data->VideoWatchedList;
    // FindNode's answers at once for every id: the first node of the kit's list with it. Showing
    // a node adds none to the list (its ports, not nodes, join theirs). Weak: a node may go
    // between the frames of a long list.
    std::unordered_map<std::string, std::weak_ptr<Graph::Node>> byId;
    for (Graph::Node* node : Graph::PLXSystemManager::Nodes())
      if (Alive(node)) byId.emplace(node->ID(), std::static_pointer_cast<Graph::Node>(node->shared_from_this()));
    auto find = [&byId](const std::string& id) -> Graph::Node* {
      auto it = byId.find(id);
      auto node = it == byId.end() ? nullptr : it->second.lock();
      return Alive(node) ? node.get() : nullptr;
    };
    // The threshold is tested between watched names, so a record and its group are shown without a
    // pause. From 99 nodes, a record with five new group members reaches 105; the next name then
    // waits a frame, and the following pause is due at 205.
    std::size_t nextPause = NodesPerFrame;
    for (const std::string& name : watched) {
      if (activeNodes.size() >= nextPause) {
        auto frame = Engine::NextFrame();
        co_await frame;
        if (Overtaken(build)) co_return;
        nextPause = activeNodes.size() + NodesPerFrame;
      }
      const NodeConnectionData* record = JourneyRecord(*_nodeCollection, name);
      if (!record || record->Name.empty()) continue;
      Graph::Node* node = find(record->Name);
      // Without the record's own node, its group is not shown through this name either.
      if (!node) {
        Engine::Log::Info("nout out {} not found", name);
        continue;
      }
      ShowNode(*node);
      for (const std::string& id : record->Group) {
        if (Graph::Node* member = find(id)) ShowNode(*member);
        else Engine::Log::Info("node in {} not found", id);
      }
    }
  }
  Engine::Log::Info("Total active nodes: {}", activeNodes.size());
  co_return;
}

void TimelineStory::ReparentNodesToContentRoot() {
  if (!Alive(contentRootTransform) || hasReparented) return;
  auto root = contentRootTransform->OwnerRef();
  // The line renderer joins the nodes under the content root, so lines and nodes shift together
  // when the root moves.
  if (Alive(graphManager) && Alive(graphManager->lineRenderer)) {
    auto& lines = graphManager->lineRenderer->Owner();
    if (lines.Parent() != root.get()) Engine::RectTransform::Ensure(lines)->SetParent(root, true);
  }
  int moved = 0;
  for (auto& node : activeNodes) {
    if (!Alive(node) || node->Owner().Parent() == root.get()) continue;
    Engine::RectTransform::Ensure(node->Owner())->SetParent(root, true);
    ++moved;
  }
  hasReparented = true;
  Engine::Log::Info("Reparented {} nodes to Content Root", moved);
}

void TimelineStory::AdjustContentSizeToFitNodes() {
  if (!Alive(contentRectTransform) || !Alive(contentRootTransform)) return;
  // The limits start inverted, so the first node measured replaces all four.
  float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
  int counted = 0;
  for (auto& node : activeNodes) {
    if (!Alive(node)) continue;
    auto* rect = Engine::RectTransform::Of(node->Owner());
    if (!rect) continue;
    const Engine::Vector2 p = rect->AnchoredPosition(), size = rect->Size(), q = rect->Pivot();
    // The pivot divides the size between the two sides: at x 100, with width 200 and pivot 0.25,
    // the edges are 100 - 50 = 50 and 100 + 150 = 250.
    minX = std::min(minX, p.x - size.x * q.x);
    maxX = std::max(maxX, p.x + size.x * (1 - q.x));
    minY = std::min(minY, p.y - size.y * q.y);
    maxY = std::max(maxY, p.y + size.y * (1 - q.y));
    ++counted;
  }
  // With nothing measured, the content keeps its size, the root stays put and _temp_size keeps its
  // earlier value.
  if (counted == 0) {
    Engine::Log::Warning("No active nodes to calculate bounds");
    return;
  }
  bounds[0] = minX;
  bounds[1] = maxX;
  bounds[2] = minY;
  bounds[3] = maxY;
  boundsCenter = {(minX + maxX) / 2, (minY + maxY) / 2};
  const Engine::Vector2 view = Alive(viewportRectTransform) ? viewportRectTransform->Size() : Engine::Vector2{0, 0};
  // The margin is added on both sides, with the viewport as the minimum: nodes 1000 wide and an
  // offset of 750 give 2500, or 3000 in a viewport that wide.
  const Engine::Vector2 size{std::max(view.x, maxX - minX + 2 * offsetFromEdge),
                             std::max(view.y, maxY - minY + 2 * offsetFromEdge)};
  contentRectTransform->SetSizeDelta(size);
  // Read before the move below, since TryReset restores this value. A content width of 2500 then
  // puts the root at x = -1250 + 1000 = -250, with y unchanged.
  _temp_size = contentRootTransform->AnchoredPosition();
  contentRootTransform->SetAnchoredPosition({-size.x / 2 + 1000, _temp_size.y});
  _haveSetup = true;
}

void TimelineStory::TryReset() {
  _haveSetup = false;
  // Makes the ticket of a build still waiting in CheckTimelineJourney stale, so it stops at its
  // next check.
  ++_build;
  if (Alive(contentRootTransform)) contentRootTransform->SetAnchoredPosition(_temp_size);
}

void TimelineStory::TryAdjustCameraPosition() {
  const std::string last = LastJourneyEntry();
  if (!last.empty()) ChartFocus::FocusOnChildNamed(contentRootTransform, scrollRect, last);
}

Graph::Node* TimelineStory::FindNode(const std::string& id) { return ChartFocus::FindNode(id); }

void TimelineStory::FocusOnNode(const std::string& id, float duration) {
  ChartFocus::FocusOnNode({scrollRect, contentRectTransform, viewportRectTransform}, activeNodes, id, duration);
}

void TimelineStory::FocusOnNode(const Graph::Node* node, float duration) {
  // Goes by the node's id, not its address; a null node does nothing.
  if (node) FocusOnNode(node->ID(), duration);
}

void TimelineStory::CenterContentRoot() {
  // Uses the centre from the last fitting: (300, -50) places the root at (-300, 50).
  if (Alive(contentRootTransform)) contentRootTransform->SetAnchoredPosition({-boundsCenter.x, -boundsCenter.y});
}

void TimelineStory::CleanupContentChildren() {
  if (!Alive(contentRectTransform) || !Alive(contentRootTransform)) return;
  // A local copy of the list, so destroying children cannot disturb the walk. The content root is
  // spared because the shown nodes live under it.
  auto children = contentRectTransform->Owner().Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (it->get() != &contentRootTransform->Owner()) Engine::GameObject::Destroy(*it);
}

}  // namespace Halfday
