#pragma once
// Triangles in clip space to draw-list triangles in screen pixels: a triangle wholly outside
// one side of the view is dropped, one reaching behind the near plane (w < near) is clipped
// there (colour and uv interpolated in clip space), the rest are divided by w. Vertices shared
// by triangles in front are divided once.
#include "engine/render/DrawList.h"
#include "engine/render/Projection.h"

#include <vector>

namespace Engine {

struct ClipVertex {
  ClipPoint position;
  Color32 color;
  Vector2 uv;
};

class ClipSpaceMesh {
 public:
  void Append(const CameraView& view, const ClipVertex* vertices, std::size_t vertexCount,
              const std::uint32_t* indices, std::size_t indexCount, TextureId texture,
              const std::optional<ClipRect>& clip, DrawList& out);

 private:
  std::vector<std::uint32_t> _outIndex;  // per input vertex: its output index + 1, 0 when none yet
  std::vector<RenderVertex> _vertices;
  std::vector<std::uint32_t> _indices;
};

}  // namespace Engine
