#pragma once
// One graph on a canvas: its nodes and connections (kept in step with the system manager's
// lists through the hub), its one line renderer, the connection template and the
// conversions between world positions and line coordinates. The first graph manager of a
// scene makes the system manager. Touch editing is opt-in: only a graph whose scene data sets
// touchEditing gets its pointer and rectangle selection going, and adds the scene's input
// source when it has none, so a chart that only shows its graph never edits it.
#include "flowchart/graph/CameraConversions.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/DragSelection.h"
#include "flowchart/graph/Pointer.h"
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
  bool touchEditing = false;
  Pointer pointer;
  DragSelection dragSelection;
  Line ghostConnectionLine;  // the line dragged out of a port
  Engine::Ref<Engine::GameObject> connectionLabelTemplate;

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

  // Unselects every selected element, unless the input source's aux key is held.
  void UnselectAllElements();
  // The camera of the conversions: mainCamera when set, else the canvas's projecting camera.
  const GraphCamera* ConversionCamera() const;
  // A screen point to the world point at the graph manager's depth (unchanged without camera).
  Engine::Vector3 ScreenToCanvasPoint(Engine::Vector3 screen) const;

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
  mutable EngineCameraConversion _canvasCamera;
};

}  // namespace Halfday::Graph
