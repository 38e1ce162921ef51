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
  const int cells = std::max(1, _options.PatchCells);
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
  // Band r lies between ring r and r + 1 (0 and rings - 1: the pole fans).
  auto addCell = [&](int band, int s) {
    if (band == 0) {
      _indices.insert(_indices.end(), {static_cast<std::uint32_t>(s), at(1, s + 1), at(1, s)});
    } else if (band == rings - 1) {
      _indices.insert(_indices.end(), {static_cast<std::uint32_t>(segments + s), at(rings - 1, s), at(rings - 1, s + 1)});
    } else {
      _indices.insert(_indices.end(), {at(band, s), at(band, s + 1), at(band + 1, s + 1), at(band, s), at(band + 1, s + 1),
                                       at(band + 1, s)});
    }
  };
  for (int band0 = 0; band0 < rings; band0 += cells)
    for (int s0 = 0; s0 < segments; s0 += cells) {
      Patch patch{static_cast<std::uint32_t>(_indices.size()), 0, {}, 0};
      for (int band = band0; band < std::min(rings, band0 + cells); ++band)
        for (int s = s0; s < std::min(segments, s0 + cells); ++s) addCell(band, s);
      patch.indexCount = static_cast<std::uint32_t>(_indices.size()) - patch.firstIndex;
      Vector3 sum{};
      for (std::uint32_t i = patch.firstIndex; i < patch.firstIndex + patch.indexCount; ++i)
        sum = sum + _vertices[_indices[i]].direction;
      const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
      patch.centre = length > 0 ? sum * (1.0f / length) : Vector3{0, 1, 0};
      for (std::uint32_t i = patch.firstIndex; i < patch.firstIndex + patch.indexCount; ++i) {
        const Vector3 d = _vertices[_indices[i]].direction;
        const float cosine = std::clamp(d.x * patch.centre.x + d.y * patch.centre.y + d.z * patch.centre.z, -1.0f, 1.0f);
        patch.radius = std::max(patch.radius, std::acos(cosine));
      }
      _patches.push_back(patch);
    }
  _clipVertices.resize(_vertices.size());
  _projectedIn.assign(_vertices.size(), 0);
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
  // Patches whose cone misses the view's (around the view axis, out to its corners) are skipped
  // whole; the rest are projected vertex by vertex, each vertex once.
  const float aspect = view.Height > 0 ? float(view.Width) / float(view.Height) : 1.0f;
  const float halfHeight = std::tan(eye.VerticalFieldOfView * kPi / 360.0f);
  const float reach = std::atan(halfHeight * std::sqrt(1 + aspect * aspect)) + 1e-3f;
  const Vector3 forward = eye.Rotation.Rotate({0, 0, 1});
  ++_frame;
  _frameIndices.clear();
  for (const Patch& patch : _patches) {
    const float cosine =
        std::clamp(forward.x * patch.centre.x + forward.y * patch.centre.y + forward.z * patch.centre.z, -1.0f, 1.0f);
    if (std::acos(cosine) > reach + patch.radius) continue;
    for (std::uint32_t i = patch.firstIndex; i < patch.firstIndex + patch.indexCount; ++i) {
      const std::uint32_t v = _indices[i];
      if (_projectedIn[v] != _frame) {
        _projectedIn[v] = _frame;
        _clipVertices[v] = {m.Apply(_vertices[v].direction), color, _vertices[v].uv};
      }
      _frameIndices.push_back(v);
    }
  }
  _mesh.Append(eye, _clipVertices.data(), _clipVertices.size(), _frameIndices.data(), _frameIndices.size(), texture,
               std::nullopt, out);
}

}  // namespace Engine
