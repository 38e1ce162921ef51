#pragma once
// One graph on a canvas: its nodes and connections (kept in step with the system manager's
// lists through the hub), its one line renderer, the connection template and the
// conversions between world positions and line coordinates. The first graph manager of a
// scene makes the system manager; it adds no input source (touch editing is opt-in).
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/RenderModeConversions.h"

#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Canvas.h"

#include <memory>
#include <vector>

namespace Engine {
class RectTransform;
}

namespace Halfday::Graph {

class Node;
class PLXLineRenderer;

class GraphManager : public Engine::Component {
  HALFDAY_COMPONENT(GraphManager, "Halfday.Graph.GraphManager")

 public:
  static void DescribeFields(Engine::FieldList<GraphManager>& f);

  const GraphCamera* mainCamera = nullptr;
  Engine::Ref<PLXLineRenderer> lineRenderer;
  std::vector<Node*> localNodes;
  std::vector<std::shared_ptr<Connection>> localConnections;
  Connection newConnectionTemplate;
  bool replaceConnectionByReverse = false;
  float connectionDetectionDistance = 15;
  // Connections whose lines the renderer draws as one block (for culling off-screen blocks).
  int connectionsPerBlock = 16;

  Engine::Canvas* GetCanvas() const;
  Engine::Canvas::RenderMode CanvasRenderMode() const;

  void AddLocalNode(IElement* element);
  void RemoveLocalNode(IElement* element);
  void UpdateLocalNodes();
  void AddLocalConnection(IElement* element);
  void RemoveLocalConnection(IElement* element);
  void UpdateLocalConnections();
  void RequestLineRedraw();
  // The renderer's mesh listener: draws every local connection's line, in list order (each
  // line keeps the renderer space its points were taken in, so it meets its ports even when
  // the content moved since).
  void DrawConnections();
  // A copy of the template's object under the canvas, placed at the position.
  Node* InstantiateNode(const Node& nodeTemplate, Engine::Vector3 position);

  ConversionFrame Conversion() const;
  Engine::Vector3 WorldToLine(Engine::Vector3 world) const;
  Engine::Vector3 LineToWorld(Engine::Vector3 point) const;

 protected:
  void Wake() override;
  void OnEnable() override;
  void FirstFrame() override;
  void OnDisable() override;

 private:
  std::shared_ptr<GraphManager> Self();
  int _listeners[4] = {0, 0, 0, 0};
};

}  // namespace Halfday::Graph
