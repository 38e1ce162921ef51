/*
 * Rebuilds a mesh's normals and bounding box from its vertices and triangle indices, replacing
 * earlier results; the indices are used unchecked, so each must name an existing vertex.
 */
#include "core/qor/TerrainMesh.h"

#include <algorithm>
#include <cmath>

namespace Qor {

void RecalculateNormalsAndBounds(MeshData& mesh) {
  using Engine::Vector3;
  mesh.Normals.assign(mesh.Vertices.size(), Vector3{});
  auto cross = [](Vector3 a, Vector3 b) { return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  // The t + 2 test ignores an incomplete last triple.
  for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
    int a = mesh.Triangles[t], b = mesh.Triangles[t + 1], c = mesh.Triangles[t + 2];
    Vector3 face = cross(mesh.Vertices[b] - mesh.Vertices[a], mesh.Vertices[c] - mesh.Vertices[a]);
    // The cross product's length grows with the face's area, so larger faces weigh more in the
    // sum.
    for (int v : {a, b, c}) mesh.Normals[v] = mesh.Normals[v] + face;
  }
  for (auto& n : mesh.Normals) {
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Vertices without a usable face keep a zero normal instead of dividing by zero.
    if (length > 0) n = n * (1.0f / length);
  }
  // Starting from a real vertex keeps the origin from stretching the box.
  mesh.BoundsMin = mesh.BoundsMax = mesh.Vertices.empty() ? Vector3{} : mesh.Vertices.front();
  for (auto& v : mesh.Vertices) {
    mesh.BoundsMin = {std::min(mesh.BoundsMin.x, v.x), std::min(mesh.BoundsMin.y, v.y), std::min(mesh.BoundsMin.z, v.z)};
    mesh.BoundsMax = {std::max(mesh.BoundsMax.x, v.x), std::max(mesh.BoundsMax.y, v.y), std::max(mesh.BoundsMax.z, v.z)};
  }
}

}  // namespace Qor
