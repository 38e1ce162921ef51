#pragma once
// A port of a node: a graphic that draws nothing (a pick target), with a polarity, a limit of
// connections, icons and the control point that is the tangent of its lines.
#include "flowchart/graph/Elements.h"
#include "flowchart/graph/GraphEnums.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Image;
}

namespace Halfday::Graph {

class Connection;
class GraphManager;
class Node;

// The tangent point of a port's lines, on a child of the port.
class PortControlPoint : public Engine::Component {
  HALFDAY_COMPONENT(PortControlPoint, "Halfday.Graph.PortControlPoint")

 public:
  Engine::Vector3 Position() const;
  void SetPosition(Engine::Vector3 world);
  Engine::Vector3 LocalPosition() const;
  void SetLocalPosition(Engine::Vector3 local);
};

class Port : public Engine::Graphic,
             public IGraphElement,
             public IElement,
             public IClickable,
             public IDraggable,
             public IHoverable {
  HALFDAY_COMPONENT(Port, "Halfday.Graph.Port")

 public:
  static void DescribeFields(Engine::FieldList<Port>& f);

  GraphManager* graphManager = nullptr;  // the node's, taken when enabled; callers may set it
  Node* node = nullptr;
  int maxConnections = 0;  // 0: no limit
  std::shared_ptr<Engine::Sprite> iconUnconnected, iconConnected;
  Engine::Color iconColorDefault{0.98f, 0.94f, 0.84f, 1};
  Engine::Color iconColorHover{1, 0.81f, 0.3f, 1};
  Engine::Color iconColorSelected{1, 0.58f, 0.04f, 1};
  Engine::Color iconColorConnected{0.98f, 0.94f, 0.84f, 1};
  Engine::Image* image = nullptr;
  PortControlPoint* controlPoint = nullptr;

  PolarityType Polarity() const { return _polarity; }
  void SetPolarity(PolarityType polarity) { _polarity = polarity; }

  const std::string& ID() const override { return _id; }
  void SetID(std::string id) override { _id = std::move(id); }
  const std::string& SID() override;
  void SetSID(std::string sid) override { _sID = std::move(sid); }
  Engine::Color ElementColor() const override;
  void SetElementColor(Engine::Color color) override;
  int Priority() const override { return 2; }
  void Remove() override;
  bool DisableClick() const override { return _disableClick; }
  void SetDisableClick(bool value) { _disableClick = value; }
  bool EnableDrag() const override { return _enableDrag; }
  void SetEnableDrag(bool value) { _enableDrag = value; }
  bool EnableHover() const override { return _enableHover; }
  void SetEnableHover(bool value) { _enableHover = value; }

  // Touch editing (PortInteraction.cpp): dragging out of a port draws a ghost line to the
  // nearest acceptable port under the pointer and connects to it on release.
  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnDrag() override;
  void OnPointerHoverEnter() override;
  void OnPointerHoverExit() override;
  // The ghost line's mesh listener.
  void DrawOnDragConnectionLine();
  Port* ClosestFoundPort() const { return _closestFoundPort.lock().get(); }

  // The global connections at either end, in list order.
  std::vector<std::shared_ptr<Connection>> Connections() const;
  int ConnectionsCount() const;
  bool HasSpots() const;
  std::vector<std::shared_ptr<Connection>> GetOutConnections() const;
  std::vector<std::shared_ptr<Connection>> GetInConnections() const;
  Port* GetOppositePort(const Connection& connection) const;
  std::vector<Port*> GetConnectedPorts() const;
  std::vector<Node*> GetConnectedNodes() const;
  std::shared_ptr<Connection> ConnectTo(Port& other);
  std::shared_ptr<Connection> ConnectTo(Port& other, const Connection& connectionTemplate);
  void UpdateIcon();
  void SetControlPointLocalPosition(Engine::Vector3 position);
  // Places the control point distance away at angle degrees.
  void SetControlPointDistanceAngle(float distance, float angle);
  float GetControlPointAngle() const;
  // With nodeSizeProportion, 0 is the node's left edge and 1 its right edge.
  void SetLocalPositionX(float position, bool nodeSizeProportion);
  void SetLocalPositionY(float position, bool nodeSizeProportion);
  void RemoveAllConnections();

 protected:
  void Wake() override;
  void OnEnable() override;
  void FirstFrame() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Draws nothing: it only serves as a pick target.
  void OnPopulateMesh(Engine::VertexBuilder& builder) override { builder.Clear(); }

 private:
  void AttachToNode();
  std::string _id = "Port";
  std::string _sID;
  PolarityType _polarity = PolarityType::All;
  bool _disableClick = false;
  bool _enableDrag = true, _enableHover = true;
  std::weak_ptr<Port> _lastFoundPort, _closestFoundPort;
};

}  // namespace Halfday::Graph
