#include "engine/render/SkySphere.h"

#include "engine/render/ClipSpaceMesh.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

Vector2 SkyTextureCoordinates(Vector3 direction) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (!(length > 0)) return {0.5f, 0.5f};
  const float u = 0.5f + std::atan2(direction.x, direction.z) / (2 * kPi);
  const float v = 0.5f - std::asin(std::clamp(direction.y / length, -1.0f, 1.0f)) / kPi;
  return {u, v};
}

Vector3 SkyDirection(Vector2 uv) {
  const float longitude = (uv.x - 0.5f) * 2 * kPi;
  const float latitude = (0.5f - uv.y) * kPi;
  return {std::cos(latitude) * std::sin(longitude), std::sin(latitude), std::cos(latitude) * std::cos(longitude)};
}

SkySphere::SkySphere(SkySphereOptions options) : _options(options) {
  const int segments = std::max(3, _options.Segments);
  const int rings = std::max(2, _options.Rings);
  // The tips of the two pole fans: one per segment, at its middle u.
  for (int pole = 0; pole < 2; ++pole)
    for (int s = 0; s < segments; ++s) {
      Vector2 uv{(float(s) + 0.5f) / float(segments), pole == 0 ? 0.0f : 1.0f};
      _vertices.push_back({SkyDirection(uv), uv});
    }
  // The rings between, each with its seam column twice (u 0 and u 1).
  const auto firstRing = static_cast<std::uint32_t>(_vertices.size());
  const auto row = static_cast<std::uint32_t>(segments + 1);
  for (int r = 1; r < rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      Vector2 uv{float(s) / float(segments), float(r) / float(rings)};
      _vertices.push_back({SkyDirection(uv), uv});
    }
  auto at = [&](int ring, int s) { return firstRing + static_cast<std::uint32_t>(ring - 1) * row + static_cast<std::uint32_t>(s); };
  for (int s = 0; s < segments; ++s) {
    const auto top = static_cast<std::uint32_t>(s), bottom = static_cast<std::uint32_t>(segments + s);
    _indices.insert(_indices.end(), {top, at(1, s + 1), at(1, s)});
    _indices.insert(_indices.end(), {bottom, at(rings - 1, s), at(rings - 1, s + 1)});
  }
  for (int r = 1; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s)
      _indices.insert(_indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r + 1, s)});
}

void SkySphere::Build(const CameraView& view, TextureId texture, Color tint, DrawList& out) {
  // The sky is at infinity: only the camera's turn matters. On the unit sphere every point is
  // nearer than the far plane, and the near plane only keeps the division away from the eye's
  // own plane, so it sits close to it.
  CameraView eye = view;
  eye.Position = {};
  eye.FarClip = 2;
  eye.NearClip = 1e-3f;
  const Matrix4 m = ViewProjectionMatrix(eye);
  const Color32 color = Color32::From(tint);
  std::vector<ClipVertex>& clip = _clipVertices;
  clip.resize(_vertices.size());
  for (std::size_t i = 0; i < _vertices.size(); ++i) clip[i] = {m.Apply(_vertices[i].direction), color, _vertices[i].uv};
  _mesh.Append(eye, clip.data(), clip.size(), _indices.data(), _indices.size(), texture, std::nullopt, out);
}

}  // namespace Engine
