#pragma once
// The context menu's passive items: an empty one (always shown) and the selection's label:
// "--" with nothing selected, the element's ID with one, "Multiple Elements (n)" otherwise.
#include "flowchart/graph/ContextItem.h"

namespace Engine {
class Text;
}

namespace Halfday::Graph {

class EmptyContextItem : public ContextItem {
  HALFDAY_COMPONENT(EmptyContextItem, "Halfday.Graph.EmptyContextItem")

 public:
  void OnChangeSelection() override { Show(true); }
};

class SelectedElementLabelItem : public ContextItem {
  HALFDAY_COMPONENT(SelectedElementLabelItem, "Halfday.Graph.SelectedElementLabelItem")

 public:
  void OnChangeSelection() override;
  // What the label shows for the selection now.
  static std::string SelectionText();

 protected:
  void Wake() override;

 private:
  Engine::Ref<Engine::Text> _text;
};

}  // namespace Halfday::Graph
