#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Color32 Color32::From(Color c) {
  auto channel = [](float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

ClipRect ClipRect::Intersect(const ClipRect& o) const {
  return {std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
}

void DrawList::Clear() {
  _vertices.clear();
  _indices.clear();
  _commands.clear();
}

void DrawList::Add(TextureId texture, const std::optional<ClipRect>& clip, const RenderVertex* vertices,
                   std::size_t vertexCount, const std::uint32_t* indices, std::size_t indexCount) {
  if (vertexCount == 0 || indexCount == 0) return;
  auto base = static_cast<std::uint32_t>(_vertices.size());
  _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
  if (_commands.empty() || _commands.back().texture != texture || _commands.back().clip != clip)
    _commands.push_back({texture, clip, static_cast<std::uint32_t>(_indices.size()), 0});
  for (std::size_t i = 0; i < indexCount; ++i) _indices.push_back(base + indices[i]);
  _commands.back().indexCount += static_cast<std::uint32_t>(indexCount);
}

}  // namespace Engine
