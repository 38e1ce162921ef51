#pragma once
// The context menu's button items: add a node, duplicate the selected nodes (with the
// selected connections between them), remove the selection, colour it, align it.
#include "flowchart/graph/ContextItem.h"

#include <array>

namespace Engine {
class Button;
}

namespace Halfday::Graph {

class AddNodeButtonItem : public ContextItem {
  HALFDAY_COMPONENT(AddNodeButtonItem, "Halfday.Graph.AddNodeButtonItem")

 public:
  static void DescribeFields(Engine::FieldList<AddNodeButtonItem>& f);
  Engine::Ref<Node> node;  // the template
  void OnChangeSelection() override { Show(true); }
  Node* AddNode();

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::Button> _button;
  int _listener = -1;
};

class DuplicateNodeButtonItem : public ContextItem {
  HALFDAY_COMPONENT(DuplicateNodeButtonItem, "Halfday.Graph.DuplicateNodeButtonItem")

 public:
  void OnChangeSelection() override;
  // Copies of the selected nodes 10 units up and right, and of each selected connection whose
  // two ends are both on copied nodes, between the copies' ports at the same indices.
  void Duplicate();

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::Button> _button;
  int _listener = -1;
};

class RemoveElementsButtonItem : public ContextItem {
  HALFDAY_COMPONENT(RemoveElementsButtonItem, "Halfday.Graph.RemoveElementsButtonItem")

 public:
  void OnChangeSelection() override;
  void RemoveSelected();

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::Button> _button;
  int _listener = -1;
};

// The buttons of its second child's children, each giving the selection its image's colour.
class SetElementsColorItem : public ContextItem {
  HALFDAY_COMPONENT(SetElementsColorItem, "Halfday.Graph.SetElementsColorItem")

 public:
  void OnChangeSelection() override;
  void SetColor(Engine::Color color);
  const std::vector<Engine::Ref<Engine::Button>>& ColorButtons() const { return _colorButtons; }

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::GameObject> _colorsPanel;
  std::vector<Engine::Ref<Engine::Button>> _colorButtons;
  std::vector<int> _listeners;
};

// Six buttons from scene data, each running the alignment of its name on the selected nodes;
// shown while more than one node is selected.
class SetNodesAlignmentItem : public ContextItem {
  HALFDAY_COMPONENT(SetNodesAlignmentItem, "Halfday.Graph.SetNodesAlignmentItem")

 public:
  static void DescribeFields(Engine::FieldList<SetNodesAlignmentItem>& f);
  Engine::Ref<Engine::Button> alignVertical, distributeEvenCenterVertical, distributeEvenSpaceVertical,
      alignHorizontal, distributeEvenCenterHorizontal, distributeEvenSpaceHorizontal;
  void OnChangeSelection() override;

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::array<Engine::Ref<Engine::Button>*, 6> Buttons();
  std::vector<Node*> _nodesList;
  std::array<int, 6> _listeners{-1, -1, -1, -1, -1, -1};
};

}  // namespace Halfday::Graph
