#pragma once
// The story flowchart's screen. Each time its canvas group's alpha turns positive it builds:
// the saved content-root position back, the node tables merged, every permanently watched
// scene's node-table record shown, the routes connected and the path highlighted, the shown
// nodes under the content root, the content fitted around them and the newest scene in view.
// Closing any flowchart and disabling the screen put the content root back where the last
// fitting found it, so openings do not drift. It never sets the flowchart mode: the story
// template's TimelineInstance, placed before it, sets it when the same alpha change reaches it.
#include "core/singletons/MonoInstance.h"

#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace Engine {
class CanvasGroup;
class RectTransform;
}  // namespace Engine

namespace Halfday::Graph {
class CustomScrollRect;
class GraphManager;
class Node;
}  // namespace Halfday::Graph

namespace Halfday {

class NodeCollection;
class NodeConnectionController;
class NodeHightlightConnection;
class TimelineCollection;

class TimelineStory : public MonoInstance<TimelineStory> {
  HALFDAY_COMPONENT(TimelineStory, "Halfday::TimelineStory")

 public:
  static void DescribeFields(Engine::FieldList<TimelineStory>& f);

  // Scene data.
  Engine::Ref<NodeConnectionController> _nodeConnectionController;
  Engine::Ref<NodeCollection> _nodeCollection;
  Engine::Ref<TimelineCollection> _timelineCollection;
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  Engine::Ref<Engine::RectTransform> contentRectTransform;
  Engine::Ref<Engine::RectTransform> contentRootTransform;
  Engine::Ref<Engine::RectTransform> viewportRectTransform;
  Engine::Ref<Graph::CustomScrollRect> scrollRect;
  Engine::Ref<Graph::GraphManager> graphManager;
  float offsetFromEdge = 750;

  // Node bounds of the last fitting: minimum x, maximum x, minimum y, maximum y.
  float bounds[4] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  Engine::Vector2 boundsCenter{0, 0};
  std::vector<Engine::Ref<Graph::Node>> activeNodes;
  bool hasReparented = false;

  // The content root's position saved by the last fitting, and whether one moved it since.
  Engine::Vector2 SavedRootPosition() const { return _temp_size; }
  bool HaveSetup() const { return _haveSetup; }

  void FocusOnNode(const std::string& id, float duration);
  void FocusOnNode(const Graph::Node* node, float duration);
  // The first node of the kit's global list with that id.
  static Graph::Node* FindNode(const std::string& id);
  // Shows the watched records' nodes, at most NodesPerFrame a frame: a long list spreads over
  // frames (a short one finishes at once). A newer build, a reset or a disable stops it.
  Engine::Task<void> CheckTimelineJourney();
  static constexpr std::size_t NodesPerFrame = 100;
  void ReparentNodesToContentRoot();
  void AdjustContentSizeToFitNodes();
  void TryAdjustCameraPosition();
  void TryReset();
  // Reached only from bindings in scene data.
  void CleanupContentChildren();
  void CenterContentRoot();
  void TrySetPos() { AdjustContentSizeToFitNodes(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static Engine::Task<void> Build(std::shared_ptr<TimelineStory> self);
  void ShowNode(Graph::Node& node);
  bool Overtaken(std::uint64_t build) const { return build != _build || IsDestroyed(); }

  Engine::DisposableList _disposables;
  Engine::Vector2 _temp_size{0, 0};
  bool _haveSetup = false;
  // Moved by every build, reset and disable, so a build spread over frames knows it is stale.
  std::uint64_t _build = 0;
  std::unordered_set<const Graph::Node*> _shown;  // activeNodes' members
};

}  // namespace Halfday
