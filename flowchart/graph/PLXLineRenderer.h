#pragma once
// The one-mesh line renderer of a graph: a UI graphic whose mesh is every line of the graph.
// Its update step, run from the kit's update hook, stretches it over its parent, undoes the
// scale above it and marks it dirty; the fill then raises the mesh listeners (each graph
// manager's DrawConnections), which write their lines through the vertex writers.
//
// Vertices are written in the renderer's space: line coordinates minus the renderer's world
// position on an overlay canvas. Lines can group their geometry into blocks with bounds, so
// the UI draws only the blocks that reach the screen.
#include "flowchart/graph/GraphEnums.h"

#include "engine/kernel/ListenerList.h"
#include "engine/ui/Graphic.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Halfday::Graph {

class PLXLineRenderer : public Engine::Graphic {
  HALFDAY_COMPONENT(PLXLineRenderer, "Halfday.Graph.PLXLineRenderer")

 public:
  static void DescribeFields(Engine::FieldList<PLXLineRenderer>& f);

  Engine::Vector2 uv0{0, 0}, uv1{0, 1}, uv2{1, 1}, uv3{1, 0};

  std::array<Engine::Vector2, 4> UVs() const { return {uv0, uv1, uv2, uv3}; }
  std::array<Engine::Vector2, 4> UVs90() const { return {uv3, uv0, uv1, uv2}; }
  // The x of the renderer's own scale; 1 when not finite, never below 0.0001.
  float RectScaleX() const;
  float TilingScale() const { return _tilingScale; }
  void SetTilingScale(float scale);
  Engine::Vector2 LineRendererOffset() const { return _offset; }
  // Lines that carry their own renderer space write without the offset.
  void SetLineRendererOffset(Engine::Vector2 offset) { _offset = offset; }
  // During a fill: from the parent's (the content's) space into the renderer's own.
  const Engine::Affine2D& ContentToRenderer() const { return _contentToRenderer; }
  // The parent's world matrix now (identity without a parent).
  Engine::Affine2D ContentWorld() const;
  // The frame's delta time while a fill runs (markers advance by it).
  float FillDeltaTime() const { return _fillDeltaTime; }

  bool CompensateScaleOfParents() const { return _compensateScaleOfParents; }
  void SetCompensateScaleOfParents(bool value);

  void SetTexture(Engine::TextureId texture);
  Engine::TextureId MainTexture() const override { return _texture; }

  // Vertex writers; they add nothing outside a fill, and drop a shape with a non-finite corner.
  void AddUIVertexQuad(const Engine::Vector2 (&v)[4], const std::array<Engine::Vector2, 4>& uvs, Engine::Color32 color);
  void AddUIVertexQuadTiled(const Engine::Vector2 (&v)[4], Engine::Color32 color, float startLen, float endLen);
  void AddUIVertexTriangle(const Engine::Vector2 (&v)[3], const Engine::Vector2 (&uvs)[3], Engine::Color32 color);
  // Closes the block being written (a fill starts with one open) and opens the next, so
  // every vertex of the fill is in a block with its bounds.
  void BeginBlock();

  // One listener per owner; adding again for the same owner does nothing.
  void OnPopulateMeshAddListener(const void* owner, std::function<void()> listener);
  void OnPopulateMeshRemoveListener(const void* owner);

  // The update step run from the kit's update hook.
  void OnUpdate();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnPopulateMesh(Engine::VertexBuilder& builder) override;

 private:
  bool Writable() const { return _vh != nullptr; }
  void CloseBlock();
  // Stretches over the parent and undoes the scale above; false without rectangle or canvas.
  bool FitToParents();

  float _tilingScale = 100;
  Engine::TextureId _texture = 0;
  bool _compensateScaleOfParents = false;
  std::vector<std::weak_ptr<Engine::Component>> _parentsToCompensateScale;
  Engine::VertexBuilder* _vh = nullptr;
  Engine::Vector2 _offset{};
  Engine::Affine2D _contentToRenderer;
  float _fillDeltaTime = 0;
  int _blockStart = -1;
  int _blockIndexStart = 0;
  Engine::ListenerList<> _onPopulateMesh{"line renderer mesh"};
  std::map<const void*, int> _listenerIds;
};

}  // namespace Halfday::Graph
