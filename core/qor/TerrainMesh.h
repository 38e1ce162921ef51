#pragma once
// A terrain's heightmap and the mesh built from it, as plain arrays.
#include "core/qor/MeshResolution.h"
#include "engine/kernel/Math.h"

#include <vector>

namespace Qor {

struct TerrainData {
  int HeightmapResolution = 0;  // samples per side
  Engine::Vector3 Size;         // world size of the whole terrain
  std::vector<float> Heights;   // Resolution × Resolution normalised heights, row = z, column = x

  float Height(int row, int column) const { return Heights[static_cast<std::size_t>(row * HeightmapResolution + column)]; }
};

struct MeshData {
  std::vector<Engine::Vector3> Vertices;
  std::vector<int> Triangles;
  std::vector<Engine::Vector3> Normals;  // per vertex, averaged over the faces around it
  Engine::Vector3 BoundsMin, BoundsMax;
};

// The vertex normals and bounds of a mesh whose vertices and triangles are set.
void RecalculateNormalsAndBounds(MeshData& mesh);

}  // namespace Qor
