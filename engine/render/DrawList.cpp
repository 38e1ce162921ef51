/*
 * Collects triangles and skies into flat arrays, where each triangle command covers a run of
 * _indices. Add extends the last command when it can and otherwise starts a new one, so drawing
 * order stays the order of the calls. While _inViewport is set, Add and AddSky place their input
 * by the last viewport's area. A viewport's commandCount stays 0 until EndViewport, so close it
 * before reading Viewports().
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Color32 Color32::From(Color c) {
  auto channel = [](float v) {
    // Clamped first, so values outside 0 to 1 cannot wrap around in the byte; 0.5 becomes 127.5
    // and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Rectangles that do not meet give an inverted one, for which Empty() is true: x ranges 0 to 10
// and 20 to 30 give 20 to 10.
ClipRect ClipRect::Intersect(const ClipRect& o) const {
  return {std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
}

void DrawList::Clear() {
  _vertices.clear();
  _indices.clear();
  _commands.clear();
  _viewports.clear();
  _skies.clear();
  _inViewport = false;
}

void DrawList::BeginViewport(const ClipRect& area) {
  // Viewports do not nest: one still open gets its command count here.
  EndViewport();
  _viewports.push_back({area, static_cast<std::uint32_t>(_commands.size()), 0});
  _inViewport = true;
}

void DrawList::EndViewport() {
  if (!_inViewport) return;
  DrawViewport& v = _viewports.back();
  v.commandCount = static_cast<std::uint32_t>(_commands.size()) - v.firstCommand;
  _inViewport = false;
}

void DrawList::Add(TextureId texture, const std::optional<ClipRect>& clip, const RenderVertex* vertices,
                   std::size_t vertexCount, const std::uint32_t* indices, std::size_t indexCount) {
  if (vertexCount == 0 || indexCount == 0) return;
  auto base = static_cast<std::uint32_t>(_vertices.size());
  _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
  std::optional<ClipRect> placedClip = clip;
  // A viewport's first command never joins one drawn before it.
  std::size_t joinable = _commands.size();
  if (_inViewport) {
    const ClipRect& area = _viewports.back().area;
    for (auto v = _vertices.begin() + base; v != _vertices.end(); ++v)
      v->position = {v->position.x + area.xMin, v->position.y + area.yMin};
    placedClip =
        clip ? ClipRect{clip->xMin + area.xMin, clip->yMin + area.yMin, clip->xMax + area.xMin, clip->yMax + area.yMin}
                   .Intersect(area)
             : area;
    joinable = _commands.size() - _viewports.back().firstCommand;
  }
  // The joinable test must come first, as back() needs a command to exist. A sky command may share
  // the texture but must not gain triangles.
  if (joinable == 0 || _commands.back().sky >= 0 || _commands.back().texture != texture ||
      _commands.back().clip != placedClip)
    _commands.push_back({texture, placedClip, static_cast<std::uint32_t>(_indices.size()), 0});
  // Incoming indices count from the caller's first vertex: with 100 vertices already held, index 2
  // becomes 102.
  for (std::size_t i = 0; i < indexCount; ++i) _indices.push_back(base + indices[i]);
  _commands.back().indexCount += static_cast<std::uint32_t>(indexCount);
}

void DrawList::AddSky(const CameraView& view, TextureId texture, Color32 tint) {
  if (view.Width <= 0 || view.Height <= 0) return;
  ClipRect area{0, 0, float(view.Width), float(view.Height)};
  std::optional<ClipRect> clip;
  if (_inViewport) {
    const ClipRect& viewport = _viewports.back().area;
    area = {viewport.xMin, viewport.yMin, viewport.xMin + area.xMax, viewport.yMin + area.yMax};
    clip = viewport;
  }
  // The sky's index is the size of _skies before the push below, so the order of these two lines
  // matters.
  _commands.push_back({texture, clip, static_cast<std::uint32_t>(_indices.size()), 0, static_cast<std::int32_t>(_skies.size())});
  _skies.push_back({view, tint, area});
}

}  // namespace Engine
