/*
 * Implements the helpers for disposal, units, spawning, hierarchy walks, experience levels and
 * terrain meshes. The calls share no state; the one piece of work that outlives its call is the
 * delayed destruction of a spawned copy.
 */
#include "core/qor/GameUtils.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/SceneData.h"
#include "engine/kernel/Task.h"

#include <algorithm>
#include <fmt/format.h>

namespace Qor {

void GameUtils::RemoveIDisposable(std::vector<Engine::Disposable>& list) {
  for (auto& d : list) d.Dispose();
  list.clear();
}

void GameUtils::RemoveIDisposable(Engine::DisposableList& list) { list.Clear(); }

// Binary units: 1572864 bytes give 1.5. The cast comes before the division, so the fraction is
// kept.
double GameUtils::ConvertBytesToMegabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

double GameUtils::ConvertByteToGigabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1 << 30); }

std::string GameUtils::SetSignedNumberString(std::string_view, int value) {
  return value > 0 ? fmt::format("+{}", value) : fmt::format("{}", value);
}

namespace {
Engine::Task<void> DestroyAfter(Engine::Ref<Engine::GameObject> object, double seconds) {
  co_await Engine::Delay(seconds);
  // The object may have been destroyed elsewhere during the delay, so it is checked again after
  // the wait.
  if (Engine::Alive(object)) Engine::GameObject::Destroy(object);
}

// The conjugate, which equals the inverse only for a quaternion of unit length.
Engine::Quaternion Inverse(Engine::Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
}  // namespace

void GameUtils::SpawnObjectWithDestroyDuration(const Engine::Ref<Engine::GameObject>& original,
                                               const Engine::Ref<Engine::GameObject>& transform, bool asChild,
                                               float seconds) {
  if (!Engine::Alive(original) || !Engine::Alive(transform)) return;
  auto copy = Engine::Instantiate(original, asChild ? transform : nullptr);
  if (!copy) return;
  copy->SetPosition(transform->LocalTransform().LocalPosition);
  // No rotation in the world: undo whatever the parent turns.
  copy->LocalTransform().LocalRotation = copy->Parent() ? Inverse(copy->Parent()->Rotation()) : Engine::Quaternion{};
  DestroyAfter(copy, seconds).Forget();
}

// Climbs as long as the parent carries the tag. If parent and grandparent are tagged and the next
// one up is not, the grandparent is returned; if the tagged chain reaches the root, or object is
// null or has no parent, the result is nullptr.
Engine::GameObject* GameUtils::FindParentWithTag(Engine::GameObject* object, std::string_view tag) {
  Engine::GameObject* current = object;
  while (current && current->Parent()) {
    if (!current->Parent()->CompareTag(tag)) return current;
    current = current->Parent();
  }
  return nullptr;
}

// 400 becomes 40, but 800 becomes only 440 and is left to the clamp. min must not exceed max, as
// std::clamp requires.
float GameUtils::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

int GameUtils::ConvertExpToLV(int experience) {
  int level = 1;
  // The requirement grows with each level, so the last one met is the highest. Level 2 needs 1.1 ×
  // 55 × 24 = 1452 and level 3 needs 1.2 × 55 × 32 = 2112, so 2000 experience gives level 2.
  for (int l = 2; l <= 101; ++l) {
    float x = static_cast<float>(l - 1);
    float required = (x + 10.0f) / 10.0f * 55.0f * (2.0f * x * x + 2.0f * x + 20.0f);
    if (static_cast<int>(required) <= experience) level = l;
  }
  return level;
}

MeshData GameUtils::ConvertTerrainToMesh(const TerrainData& terrain, MeshResolution resolution,
                                         Engine::Vector3 position) {
  MeshData mesh;
  const int w = terrain.HeightmapResolution;
  // One sample per side has no spacing; a short height list has nothing to sample.
  if (w < 2 || terrain.Heights.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(w)) return mesh;
  const int step = 1 << static_cast<int>(resolution);
  // Rounding down keeps the largest index, (n - 1) * step, inside the heightmap: 33 samples at
  // step 4 give n = 8 and a last index of 28.
  const int n = w / step;
  const float dx = terrain.Size.x / static_cast<float>(w - 1) * static_cast<float>(step);
  const float dz = terrain.Size.z / static_cast<float>(w - 1) * static_cast<float>(step);
  mesh.Vertices.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      mesh.Vertices[static_cast<std::size_t>(i * n + j)] = {position.x + dx * static_cast<float>(i),
                                                             position.y + terrain.Size.y * terrain.Height(j * step, i * step),
                                                             position.z + dz * static_cast<float>(j)};
  for (int a = 0; a + 1 < n; ++a)
    for (int b = 0; b + 1 < n; ++b) {
      // Vertices lie in runs of n along z, so v + 1 is the next in z and v + n the next in x. With
      // n = 4, a = 1, b = 2, the cell gives (6, 7, 10) and (10, 7, 11), both wound the same way so
      // that their normals agree.
      int v = a * n + b;
      mesh.Triangles.insert(mesh.Triangles.end(), {v, v + 1, v + n, v + n, v + 1, v + n + 1});
    }
  // Needs the finished vertices and triangles, so it comes last.
  RecalculateNormalsAndBounds(mesh);
  return mesh;
}

}  // namespace Qor
