/*
 * Turns clip-space triangles into pixel triangles and passes the result to a DrawList in a single
 * Add. Append drops the triangles that Outside rejects, sends those fully in front through a
 * per-vertex cache, and cuts the rest at the near plane with Between. The member vectors are
 * scratch space, reset at the start of each call so that their memory is reused.
 */
#include "engine/render/ClipSpaceMesh.h"

#include <cmath>

namespace Engine {

namespace {

ClipVertex Between(const ClipVertex& a, const ClipVertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  // Worked out in float because the difference may be negative: 200 towards 100 at t = 0.25 gives
  // 175.
  auto mix8 = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(float(x) + (float(y) - float(x)) * t));
  };
  return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y), mix(a.position.z, b.position.z),
           mix(a.position.w, b.position.w)},
          {mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g), mix8(a.color.b, b.color.b), mix8(a.color.a, b.color.a)},
          {mix(a.uv.x, b.uv.x), mix(a.uv.y, b.uv.y)}};
}

// Wholly beyond one side of the view (the far plane aside: the sky lies on it).
bool Outside(const ClipPoint& a, const ClipPoint& b, const ClipPoint& c, float nearClip) {
  if (a.w < nearClip && b.w < nearClip && c.w < nearClip) return true;
  // Compared with w instead of divided by it, so the test also holds for corners whose w is zero
  // or negative. All three corners must be beyond the same side; a triangle that spans the view is
  // kept.
  if (a.x > a.w && b.x > b.w && c.x > c.w) return true;
  if (a.x < -a.w && b.x < -b.w && c.x < -c.w) return true;
  if (a.y > a.w && b.y > b.w && c.y > c.w) return true;
  if (a.y < -a.w && b.y < -b.w && c.y < -c.w) return true;
  return false;
}

}  // namespace

void ClipSpaceMesh::Append(const CameraView& view, const ClipVertex* vertices, std::size_t vertexCount,
                           const std::uint32_t* indices, std::size_t indexCount, TextureId texture,
                           const std::optional<ClipRect>& clip, DrawList& out) {
  _outIndex.assign(vertexCount, 0);
  _vertices.clear();
  _indices.clear();
  const float nearClip = view.NearClip;
  const float halfWidth = 0.5f * float(view.Width), halfHeight = 0.5f * float(view.Height);
  auto emit = [&](const ClipVertex& v) {
    // Callers pass only points with w at or beyond the near distance. With a width of 800, x = 1
    // and w = 2 give (0.5 + 1) * 400 = 600.
    const float inv = 1.0f / v.position.w;
    _vertices.push_back({{(v.position.x * inv + 1) * halfWidth, (v.position.y * inv + 1) * halfHeight}, v.color, v.uv});
    return static_cast<std::uint32_t>(_vertices.size() - 1);
  };
  // Filled on first use, so vertices that belong only to dropped or clipped triangles are not
  // emitted through here.
  auto shared = [&](std::uint32_t i) {
    if (!_outIndex[i]) _outIndex[i] = emit(vertices[i]) + 1;
    return _outIndex[i] - 1;
  };
  // One or two indices left over at the end are ignored: 7 indices make two triangles.
  for (std::size_t t = 0; t + 2 < indexCount; t += 3) {
    const std::uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const ClipVertex* corner[3] = {&vertices[i0], &vertices[i1], &vertices[i2]};
    if (Outside(corner[0]->position, corner[1]->position, corner[2]->position, nearClip)) continue;
    const bool front0 = corner[0]->position.w >= nearClip, front1 = corner[1]->position.w >= nearClip,
               front2 = corner[2]->position.w >= nearClip;
    if (front0 && front1 && front2) {
      _indices.push_back(shared(i0));
      _indices.push_back(shared(i1));
      _indices.push_back(shared(i2));
      continue;
    }
    // Clipped at w = near: the polygon's part in front, as a fan.
    ClipVertex polygon[4];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
      const ClipVertex& a = *corner[k];
      const ClipVertex& b = *corner[(k + 1) % 3];
      const bool aIn = a.position.w >= nearClip, bIn = b.position.w >= nearClip;
      if (aIn) polygon[count++] = a;
      // The ends lie on different sides, so the divisor is not zero. With near = 1, w going from 2
      // to -2 gives t = -1 / -4 = 0.25.
      if (aIn != bIn) polygon[count++] = Between(a, b, (nearClip - a.position.w) / (b.position.w - a.position.w));
    }
    if (count < 3) continue;
    std::uint32_t first = emit(polygon[0]);
    std::uint32_t previous = emit(polygon[1]);
    for (int k = 2; k < count; ++k) {
      std::uint32_t next = emit(polygon[k]);
      _indices.push_back(first);
      _indices.push_back(previous);
      _indices.push_back(next);
      previous = next;
    }
  }
  if (!_indices.empty()) out.Add(texture, clip, _vertices.data(), _vertices.size(), _indices.data(), _indices.size());
}

}  // namespace Engine
