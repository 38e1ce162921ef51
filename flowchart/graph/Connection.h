#pragma once
// A connection between two ports, drawn as its line by the graph's line renderer. port0 is
// the output side. Connections are owned by the system manager's list.
#include "flowchart/graph/Elements.h"
#include "flowchart/graph/GraphEnums.h"
#include "flowchart/graph/Line.h"

#include <memory>
#include <string>
#include <vector>

namespace Halfday::Graph {

class ConnectionLabel;
class GraphManager;
class Port;

class Connection : public IGraphElement,
                   public IElement,
                   public ISelectable,
                   public IClickable,
                   public IDraggable,
                   public IHoverable {
 public:
  std::weak_ptr<GraphManager> graphManager;
  std::shared_ptr<Port> port0, port1;
  Engine::Color selectedColor{1, 0.58f, 0.04f, 1};
  Engine::Color hoverColor{1, 0.81f, 0.3f, 1};
  Engine::Color defaultColor{0.98f, 0.94f, 0.84f, 1};
  CurveStyle curveStyle = CurveStyle::Soft_Z_Shape;
  Line line;
  // Placed on the line's middle at every UpdateLine; none until SetLabel.
  std::shared_ptr<ConnectionLabel> label;

  const std::string& ID() const override { return _id; }
  void SetID(std::string id) override { _id = std::move(id); }
  const std::string& SID() override;
  void SetSID(std::string sid) override { _sID = std::move(sid); }
  Engine::Color ElementColor() const override { return line.color; }
  void SetElementColor(Engine::Color color) override { line.color = color; }
  int Priority() const override { return 0; }
  void Remove() override;
  bool EnableSelect() const override { return _enableSelect; }
  void SetEnableSelect(bool value) override { _enableSelect = value; }
  void Select() override;
  void Unselect() override;
  bool DisableClick() const override { return _disableClick; }
  void SetDisableClick(bool value) { _disableClick = value; }
  bool EnableDrag() const override { return _enableDrag; }
  void SetEnableDrag(bool value) { _enableDrag = value; }
  bool EnableHover() const override { return _enableHover; }
  void SetEnableHover(bool value) { _enableHover = value; }

  // Touch editing (ConnectionInteraction.cpp): a press toggles the selection; a drag detaches
  // the nearer end, so the finger drags a new connection out of the far port.
  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnDrag() override;
  void OnPointerHoverEnter() override;
  void OnPointerHoverExit() override;
  // Gives the connection a label (made from the graph manager's label template, or a plain
  // text, the first time) and places it.
  void SetLabel(std::string text);

  // Joins two ports with a copy of the template (port0's graph manager's when none is given);
  // an existing connection between them is returned unchanged, or replaced when the graph
  // manager says so.
  static std::shared_ptr<Connection> NewConnection(Port& port0, Port& port1);
  static std::shared_ptr<Connection> NewConnection(Port& port0, Port& port1, const Connection& connectionTemplate);
  static std::shared_ptr<Connection> GetConnection(const Port& a, const Port& b);

  // Recomputes the line's points from the ports and control points now.
  void UpdateLine(bool updatePortsIcons);
  // A copy of the look (colours, curve style, line) with a fresh SID, no ports, no graph and
  // the line in its default colour.
  std::shared_ptr<Connection> Clone() const;

 private:
  std::shared_ptr<Connection> Self() const;
  std::string _id = "Connection";
  std::string _sID;
  bool _enableSelect = true;
  bool _disableClick = false;
  bool _enableDrag = true, _enableHover = true;
  bool _dragStart = true;
};

}  // namespace Halfday::Graph
