#pragma once
// What the UI hands to a renderer each frame: triangles in screen pixels (y up, origin at the
// bottom left), grouped into commands that share a texture and a clip rectangle, and skies
// (a command of their own, without triangles: the renderer remaps the picture per pixel).
#include "engine/kernel/Math.h"
#include "engine/render/Projection.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

using TextureId = std::uint32_t;  // 0: no texture (plain colour)

struct Color32 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Color32, Color32) = default;
  static Color32 From(Color c);
};

struct RenderVertex {
  Vector2 position;
  Color32 color;
  Vector2 uv;
};

// Axis-aligned, in screen pixels, y up.
struct ClipRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool Contains(Vector2 p) const { return p.x >= xMin && p.x < xMax && p.y >= yMin && p.y < yMax; }
  ClipRect Intersect(const ClipRect& o) const;
  bool Empty() const { return xMax <= xMin || yMax <= yMin; }
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct DrawCommand {
  TextureId texture = 0;
  std::optional<ClipRect> clip;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  std::int32_t sky = -1;  // a sky command's index into DrawList::Skies(); it has no triangles
};

// An equirectangular picture (the command's texture) around the eye, filling the area: each
// pixel shows where the view's ray through it points (SkyRemap.h), times the tint. A texture
// of 0 fills the area with the tint.
struct SkyDraw {
  CameraView view;  // its Width × Height is the area's size
  Color32 tint;
  ClipRect area;  // in output pixels, y up
};

// A part of the output drawn on its own (one eye of a stereo view) and the commands drawn in it.
struct DrawViewport {
  ClipRect area;
  std::uint32_t firstCommand = 0;
  std::uint32_t commandCount = 0;
};

class DrawList {
 public:
  void Clear();
  // Until EndViewport, additions are drawn into the area: their positions and clips are taken
  // as the area's own (origin at its bottom left), shifted to its place and clipped to it.
  void BeginViewport(const ClipRect& area);
  void EndViewport();
  const std::vector<DrawViewport>& Viewports() const { return _viewports; }
  // Appends triangles; consecutive additions with the same texture and clip share a command.
  void Add(TextureId texture, const std::optional<ClipRect>& clip, const RenderVertex* vertices,
           std::size_t vertexCount, const std::uint32_t* indices, std::size_t indexCount);
  // Appends a sky over the view's Width × Height: the open viewport's area, else from the origin.
  void AddSky(const CameraView& view, TextureId texture, Color32 tint);

  const std::vector<RenderVertex>& Vertices() const { return _vertices; }
  const std::vector<std::uint32_t>& Indices() const { return _indices; }
  const std::vector<DrawCommand>& Commands() const { return _commands; }
  const std::vector<SkyDraw>& Skies() const { return _skies; }

 private:
  std::vector<RenderVertex> _vertices;
  std::vector<std::uint32_t> _indices;
  std::vector<DrawCommand> _commands;
  std::vector<DrawViewport> _viewports;
  std::vector<SkyDraw> _skies;
  bool _inViewport = false;
};

}  // namespace Engine
