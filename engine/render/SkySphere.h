#pragma once
// The sky: an equirectangular picture on an inside-out sphere around the eye, projected on the
// CPU into screen-space triangles each frame. The texture's centre column faces +z, u grows
// with the yaw (atan2(x, z)), v runs from the zenith (0) to the nadir (1). The seam column is
// doubled (u 0 and 1), the poles are closed by fans whose tips take their segment's middle u,
// triangles reaching behind the near plane are clipped there, and the grid is fine enough that
// affine texturing stays within 2 px of the exact mapping at a 1920×1080 view.
#include "engine/render/ClipSpaceMesh.h"
#include "engine/render/DrawList.h"
#include "engine/render/Projection.h"

namespace Engine {

struct SkySphereOptions {
  int Segments = 160;  // around the vertical axis
  int Rings = 80;      // from pole to pole
  int PatchCells = 8;  // patches of this many cells a side are culled whole against the view
};

// The exact mapping: texture coordinates (0..1, v down) of a world direction.
Vector2 SkyTextureCoordinates(Vector3 direction);
// And back: the unit direction of texture coordinates.
Vector3 SkyDirection(Vector2 uv);

class SkySphere {
 public:
  explicit SkySphere(SkySphereOptions options = {});

  // Appends the sky's triangles for the view, textured and tinted (a texture of 0 draws the
  // tint as a plain colour).
  void Build(const CameraView& view, TextureId texture, Color tint, DrawList& out);

 private:
  struct Vertex {
    Vector3 direction;
    Vector2 uv;
  };
  // A block of the grid's triangles and the cone around them.
  struct Patch {
    std::uint32_t firstIndex, indexCount;
    Vector3 centre;
    float radius;  // radians
  };
  SkySphereOptions _options;
  std::vector<Vertex> _vertices;
  std::vector<std::uint32_t> _indices;  // patch by patch
  std::vector<Patch> _patches;
  // Per frame, kept to avoid allocations.
  std::vector<ClipVertex> _clipVertices;
  std::vector<std::uint64_t> _projectedIn;  // the frame each vertex was last projected in
  std::uint64_t _frame = 0;
  std::vector<std::uint32_t> _frameIndices;
  ClipSpaceMesh _mesh;
};

}  // namespace Engine
