#pragma once
// The mesh a graphic builds, in its local space (origin at its pivot, y up). z is kept for
// callers but ignored when drawing: emission order is draw order.
#include "engine/render/DrawList.h"
#include "engine/ui/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Engine {

struct UIVertex {
  Vector3 position;
  Color32 color;
  Vector4 uv0;
};

// A run of a mesh whose triangles use only its own vertices, with their bounds: a large mesh
// (a graph's lines) is drawn block by block, and blocks off screen are skipped.
struct MeshBlock {
  std::uint32_t firstVertex = 0, vertexCount = 0;
  std::uint32_t firstIndex = 0, indexCount = 0;
  Rect bounds;
  Vector2 max;  // the far corner as found, without the rounding of bounds' size
};

class VertexBuilder {
 public:
  void Clear() {
    _vertices.clear();
    _indices.clear();
    _blocks.clear();
  }
  void AddVert(Vector3 position, Color32 color, Vector4 uv0) { _vertices.push_back({position, color, uv0}); }
  void AddVert(const UIVertex& v) { _vertices.push_back(v); }
  void AddTriangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
    _indices.push_back(i0);
    _indices.push_back(i1);
    _indices.push_back(i2);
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

  // Closes a block of what was added since the given counts (nothing when empty). Blocks are
  // a drawing aid: code that rewrites the mesh drops them (DropBlocks), so it draws whole.
  void AddBlock(std::uint32_t firstVertex, std::uint32_t firstIndex) {
    auto vertexEnd = static_cast<std::uint32_t>(_vertices.size());
    auto indexEnd = static_cast<std::uint32_t>(_indices.size());
    if (firstVertex >= vertexEnd || firstIndex >= indexEnd) return;
    float x0 = _vertices[firstVertex].position.x, y0 = _vertices[firstVertex].position.y, x1 = x0, y1 = y0;
    for (std::uint32_t i = firstVertex + 1; i < vertexEnd; ++i) {
      const Vector3& p = _vertices[i].position;
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    _blocks.push_back({firstVertex, vertexEnd - firstVertex, firstIndex, indexEnd - firstIndex,
                       {x0, y0, x1 - x0, y1 - y0}, {x1, y1}});
  }
  // Whether the blocks follow one another over every vertex.
  bool BlocksCoverAll() const {
    std::uint32_t next = 0;
    for (const MeshBlock& b : _blocks) {
      if (b.firstVertex != next) return false;
      next += b.vertexCount;
    }
    return !_blocks.empty() && next == _vertices.size();
  }
  const std::vector<MeshBlock>& Blocks() const { return _blocks; }
  void DropBlocks() { _blocks.clear(); }

 private:
  std::vector<UIVertex> _vertices;
  std::vector<std::uint32_t> _indices;
  std::vector<MeshBlock> _blocks;
};

}  // namespace Engine
