#pragma once
// The mesh a graphic builds, in its local space (origin at its pivot, y up). z is kept for
// callers but ignored when drawing: emission order is draw order.
#include "engine/render/DrawList.h"
#include "engine/ui/Geometry.h"

#include <cstdint>
#include <vector>

namespace Engine {

struct UIVertex {
  Vector3 position;
  Color32 color;
  Vector4 uv0;
};

class VertexBuilder {
 public:
  void Clear() {
    _vertices.clear();
    _indices.clear();
  }
  void AddVert(Vector3 position, Color32 color, Vector4 uv0) { _vertices.push_back({position, color, uv0}); }
  void AddVert(const UIVertex& v) { _vertices.push_back(v); }
  void AddTriangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
    _indices.insert(_indices.end(), {i0, i1, i2});
  }
  // Four corners in order (bottom left, top left, top right, bottom right): two triangles.
  void AddQuad(const UIVertex (&corners)[4]) {
    auto base = static_cast<std::uint32_t>(_vertices.size());
    for (const auto& v : corners) _vertices.push_back(v);
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base + 2, base + 3, base);
  }
  int CurrentVertCount() const { return static_cast<int>(_vertices.size()); }
  int CurrentIndexCount() const { return static_cast<int>(_indices.size()); }
  UIVertex& Vert(int i) { return _vertices[static_cast<std::size_t>(i)]; }
  const std::vector<UIVertex>& Vertices() const { return _vertices; }
  const std::vector<std::uint32_t>& Indices() const { return _indices; }
  std::vector<UIVertex>& MutableVertices() { return _vertices; }
  std::vector<std::uint32_t>& MutableIndices() { return _indices; }

 private:
  std::vector<UIVertex> _vertices;
  std::vector<std::uint32_t> _indices;
};

}  // namespace Engine
