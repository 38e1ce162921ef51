#pragma once
// A node of a graph: a component on a UI rectangle, with the ports below it and a selection
// outline. It joins the system manager's list while enabled.
#include "flowchart/graph/Elements.h"
#include "flowchart/graph/GraphEnums.h"

#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Image;
class Outline;
class RectTransform;
}  // namespace Engine

namespace Halfday::Graph {

class GraphManager;
class Pointer;
class Port;

class Node : public Engine::Component,
             public IGraphElement,
             public IElement,
             public ISelectable,
             public IClickable,
             public IDraggable,
             public IHoverable {
  HALFDAY_COMPONENT(Node, "Halfday.Graph.Node")

 public:
  static void DescribeFields(Engine::FieldList<Node>& f);

  std::vector<Port*> ports;  // filled by the ports themselves while they are enabled
  GraphManager* graphManager = nullptr;
  bool enableSelfConnection = true;
  Engine::Color outlineSelectedColor{1, 0.58f, 0.04f, 1};
  Engine::Color outlineHoverColor{1, 0.81f, 0.3f, 1};
  Engine::Color defaultColor{1, 1, 1, 1};

  const std::string& ID() const override { return _id; }
  void SetID(std::string id) override { _id = std::move(id); }
  const std::string& SID() override;
  void SetSID(std::string sid) override { _sID = std::move(sid); }
  Engine::Color ElementColor() const override;
  void SetElementColor(Engine::Color color) override;
  int Priority() const override { return 1; }
  void Remove() override;
  bool EnableSelect() const override { return _enableSelect; }
  void SetEnableSelect(bool value) override { _enableSelect = value; }
  void Select() override;
  void Unselect() override;
  bool EnableDrag() const override { return _enableDrag; }
  void SetEnableDrag(bool value) { _enableDrag = value; }
  bool EnableHover() const override { return _enableHover; }
  void SetEnableHover(bool value) { _enableHover = value; }
  bool DisableClick() const override { return _disableClick; }
  void SetDisableClick(bool value) { _disableClick = value; }

  // Touch editing (NodeInteraction.cpp): a press toggles the selection and raises the node
  // among its siblings; a drag moves it (and, when it is the pressed element, every other
  // selected node) with the pointer.
  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnDrag() override;
  void OnPointerHoverEnter() override;
  void OnPointerHoverExit() override;
  // The pointer of the node's graph manager; nullptr without one.
  Pointer* _Pointer() const;

  Engine::Image* GetImage() const;
  Engine::RectTransform& Rect() const;
  // UpdateLine (with icons) of every connection at every port.
  void UpdateConnectionsLine();
  // The node at the other end of every connection at its ports (duplicates kept).
  std::vector<Node*> GetConnectedNodes() const;
  std::vector<Node*> GetNodesConnectedToPolarity(PolarityType polarity) const;

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool IsSelected() const;
  std::string _id = "node";
  std::string _sID;
  Engine::Outline* _outline = nullptr;
  bool _enableDrag = true, _enableHover = true, _enableSelect = true;
  bool _disableClick = false;
  std::weak_ptr<Engine::GameObject> _lastParent;
  bool _dragStart = true;
  Engine::Vector3 _distanceFromPointer;
};

}  // namespace Halfday::Graph
