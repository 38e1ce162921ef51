/*
 * Brings a chosen flowchart node or content child into view in a scroll view. The node path looks
 * an id up in the kit's global list, falls back to the caller's nodes, asks the scroll view for a
 * clamped position and tweens the content there. The child path hands a direct child to the scroll
 * view's own focus. No state is kept between calls.
 */
#include "flowchart/timeline/ChartFocus.h"

#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"

#include "engine/kernel/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"

#include <algorithm>

namespace Halfday::ChartFocus {

using Engine::Alive;

Graph::Node* FindNode(const std::string& id) {
  for (Graph::Node* node : Graph::PLXSystemManager::Nodes())
    if (Alive(node) && node->ID() == id) return node;
  return nullptr;
}

void FocusOnNode(const View& view, const std::vector<Engine::Ref<Graph::Node>>& activeNodes, const std::string& id,
                 float duration) {
  if (!Alive(view.scrollRect) || !Alive(view.content) || !Alive(view.viewport)) {
    Engine::Log::Warning("ScrollRect, Content or Viewport not assigned");
    return;
  }
  const Graph::Node* node = FindNode(id);
  if (!node) {
    Engine::Log::Warning("Focus node '{}' not found, trying first active node", id);
    auto first = std::find_if(activeNodes.begin(), activeNodes.end(), [](auto& n) { return Alive(n); });
    if (first == activeNodes.end()) return;
    node = first->get();
  }
  const Engine::Vector2 target = view.scrollRect->GetClampedFocusPosition(*Engine::RectTransform::Of(node->Owner()));
  // A focus still running is ended first, or two tweens would write the content's position at
  // once.
  Engine::Tweens::Kill(view.content);
  Engine::UITweens::AnchorPosition(view.content, target, duration).SetEase(Engine::Ease::InOutSine);
}

void FocusOnChildNamed(const Engine::Ref<Engine::RectTransform>& contentRoot,
                       const Engine::Ref<Graph::CustomScrollRect>& scrollRect, const std::string& name) {
  if (!Alive(contentRoot) || !Alive(scrollRect)) return;
  // Only direct children are compared; the first match wins and no match leaves the view alone.
  for (auto& child : contentRoot->Owner().Children())
    if (child->Name() == name) {
      scrollRect->FocusOn(child.get(), true, 0.3f);
      return;
    }
}

}  // namespace Halfday::ChartFocus
