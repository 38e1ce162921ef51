// Focusing a chart's scroll view on a node: shared by the play-through and the story chart, which
// find, fall back and tween the same way.
#pragma once

#include "engine/kernel/Object.h"

#include <string>
#include <vector>

namespace Engine {
class RectTransform;
}

namespace Halfday {
namespace Graph {
class CustomScrollRect;
class Node;
}  // namespace Graph

namespace ChartFocus {

// The registered, alive node with this id, or null.
Graph::Node* FindNode(const std::string& id);

struct View {
  const Engine::Ref<Graph::CustomScrollRect>& scrollRect;
  const Engine::Ref<Engine::RectTransform>& content;
  const Engine::Ref<Engine::RectTransform>& viewport;
};

// Tweens the content to where the scroll view's own focus would put the node with this id (else
// the first alive active node): on the viewport's pivot, whatever the zoom and wherever the
// content root sits, clamped to the content.
void FocusOnNode(const View& view, const std::vector<Engine::Ref<Graph::Node>>& activeNodes, const std::string& id,
                 float duration);

// Focuses the scroll view on the content root's child of that name (the journey's newest entry).
void FocusOnChildNamed(const Engine::Ref<Engine::RectTransform>& contentRoot,
                       const Engine::Ref<Graph::CustomScrollRect>& scrollRect, const std::string& name);

}  // namespace ChartFocus
}  // namespace Halfday
