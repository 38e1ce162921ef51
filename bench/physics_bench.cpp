// Collider queries over 2,000 colliders: one RaycastAll (target under 20 µs), a batch of 64 rays
// (under 0.5 ms) and one 2D OverlapPointAll (under 20 µs), each after the frame's bounds were
// taken; beside them the first ray of a frame, which takes them. Colliders are spread over a 100-unit
// cube (the 2D ones over a square), turned and scaled, a quarter of them under turned parents.
#include "engine/kernel/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace Engine;

namespace {

constexpr int kColliders = 2000;

// A fixed sequence, so every run measures the same scene.
class Sequence {
 public:
  float Next(float low, float high) {
    _state = _state * 6364136223846793005ull + 1442695040888963407ull;
    return low + (high - low) * static_cast<float>(_state >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  std::uint64_t _state = 12345;
};

std::vector<Ref<GameObject>> Parents(Sequence& random) {
  std::vector<Ref<GameObject>> parents;
  for (int i = 0; i < 50; ++i) {
    auto parent = GameObject::Create("Group");
    parent->LocalTransform().LocalPosition = {random.Next(-50, 50), random.Next(-50, 50), random.Next(-50, 50)};
    parent->LocalTransform().LocalRotation = Quaternion::Euler({0, random.Next(0, 360), 0});
    parents.push_back(parent);
  }
  return parents;
}

void BuildScene3D() {
  Sequence random;
  auto parents = Parents(random);
  for (int i = 0; i < kColliders; ++i) {
    auto object = GameObject::Create("Prop", i % 4 == 0 ? parents[static_cast<std::size_t>(i) % parents.size()] : nullptr);
    object->LocalTransform().LocalPosition = {random.Next(-50, 50), random.Next(-50, 50), random.Next(-50, 50)};
    object->LocalTransform().LocalRotation =
        Quaternion::Euler({random.Next(0, 360), random.Next(0, 360), random.Next(0, 360)});
    object->LocalTransform().LocalScale = {random.Next(0.5f, 2), random.Next(0.5f, 2), random.Next(0.5f, 2)};
    if (i % 2 == 0) object->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    else object->AddComponent<SphereCollider>()->SetRadius(1);
  }
}

void BuildScene2D() {
  Sequence random;
  auto parents = Parents(random);
  for (int i = 0; i < kColliders; ++i) {
    auto object = GameObject::Create("Tile", i % 4 == 0 ? parents[static_cast<std::size_t>(i) % parents.size()] : nullptr);
    object->LocalTransform().LocalPosition = {random.Next(-50, 50), random.Next(-50, 50), 0};
    object->LocalTransform().LocalRotation = Quaternion::Euler({0, 0, random.Next(0, 360)});
    if (i % 2 == 0) object->AddComponent<BoxCollider2D>()->SetSize({random.Next(1, 4), random.Next(1, 4)});
    else object->AddComponent<CircleCollider2D>()->SetRadius(random.Next(0.5f, 2));
  }
}

void BM_RaycastAll2000Colliders(benchmark::State& state) {
  Runtime runtime;
  RegisterPhysicsComponents();
  BuildScene3D();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto result = Physics::RaycastAll({-60, 0.5f, 0.25f}, {1, 0.02f, 0.01f});
    hits = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_RaycastAll2000Colliders)->Unit(benchmark::kMicrosecond);

// The first query of a frame takes every collider's bounds again; this is its cost.
void BM_RaycastAllFirstOfFrame2000Colliders(benchmark::State& state) {
  Runtime runtime;
  RegisterPhysicsComponents();
  BuildScene3D();
  for (auto _ : state) {
    Physics::SyncTransforms();
    auto result = Physics::RaycastAll({-60, 0.5f, 0.25f}, {1, 0.02f, 0.01f});
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_RaycastAllFirstOfFrame2000Colliders)->Unit(benchmark::kMicrosecond);

void BM_RaycastBatch64Over2000Colliders(benchmark::State& state) {
  Runtime runtime;
  RegisterPhysicsComponents();
  BuildScene3D();
  std::vector<RaycastCommand> commands;
  for (int i = 0; i < 64; ++i)
    commands.push_back({{0, 0, -60}, {static_cast<float>(i % 8 - 4) * 0.1f, static_cast<float>(i / 8 - 4) * 0.1f, 1},
                        120});
  std::vector<RaycastHit> results(commands.size() * 2);
  for (auto _ : state) {
    Physics::RaycastBatch(commands, results, 2);
    benchmark::DoNotOptimize(results.data());
  }
  std::size_t hits = 0;
  for (auto& r : results) hits += r.Collider ? 1 : 0;
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_RaycastBatch64Over2000Colliders)->Unit(benchmark::kMicrosecond);

void BM_OverlapPointAll2000Colliders2D(benchmark::State& state) {
  Runtime runtime;
  RegisterPhysicsComponents();
  BuildScene2D();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto result = Physics2D::OverlapPointAll({3.5f, -2.25f});
    hits = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_OverlapPointAll2000Colliders2D)->Unit(benchmark::kMicrosecond);

}  // namespace
