// The story-sized chart (1,000 nodes, 2,000 soft-Z lines; tests/flowchart/graph/StoryGraphFixture.h):
//  - one fill of the whole line mesh (target under 5 ms), beside the same number of vertices
//    and triangles copied into a vertex builder, the floor any fill pays;
//  - 300 frames of pan and zoom from 0.1 to 1.2 on the null renderer, the mesh untouched as
//    the game does (target under 1 ms a frame on average; mean and p95 reported, and the mean
//    of the thread's CPU time, which a loaded machine's waits do not swell), beside the same
//    frames with the line renderer off;
//  - building the whole chart, nodes and connections with their points (target under 50 ms).
#include "bench/StoryChartWorld.h"
#include "bench/ThreadCpuTime.h"
#include "tests/flowchart/graph/StoryGraphFixture.h"

#include "flowchart/graph/PLXSystemManager.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using BenchSupport::ChartWorld;
using BenchSupport::ThreadCpuMilliseconds;

void BM_LineMeshFill(benchmark::State& state) {
  ChartWorld world;
  auto& lines = world.chart.Lines();
  for (auto _ : state) {
    lines.SetVerticesDirty();
    lines.RebuildIfDirty();
    benchmark::DoNotOptimize(lines.Mesh().CurrentVertCount());
  }
  state.counters["vertices"] = static_cast<double>(lines.Mesh().CurrentVertCount());
  state.SetLabel("2,000 soft-Z lines");
}
BENCHMARK(BM_LineMeshFill)->Unit(benchmark::kMillisecond);

void BM_ReferenceVertexCopy(benchmark::State& state) {
  ChartWorld world;
  const auto& source = world.chart.Lines().Mesh();
  Engine::VertexBuilder builder;
  for (auto _ : state) {
    builder.Clear();
    for (const auto& v : source.Vertices()) builder.AddVert(v);
    for (std::size_t i = 0; i + 2 < source.Indices().size(); i += 3)
      builder.AddTriangle(source.Indices()[i], source.Indices()[i + 1], source.Indices()[i + 2]);
    benchmark::DoNotOptimize(builder.CurrentVertCount());
  }
  state.SetLabel("reference: the same vertices copied");
}
BENCHMARK(BM_ReferenceVertexCopy)->Unit(benchmark::kMillisecond);

// 300 frames: the zoom sweeps 0.1 to 1.2 and back while the content pans across.
void PanAndZoom(benchmark::State& state, bool lines) {
  ChartWorld world;
  world.chart.Lines().SetEnabled(lines);
  world.runtime.Tick();
  auto& content = *world.chart.content;
  std::vector<double> frames;
  double cpu = 0;
  for (auto _ : state) {
    frames.clear();
    for (int f = 0; f < 300; ++f) {
      double phase = f / 299.0;
      float zoom = 0.1f + 1.1f * static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * 3.14159265));
      content.Owner().LocalTransform().LocalScale = {zoom, zoom, zoom};
      content.SetAnchoredPosition({-static_cast<float>(phase) * 30000 * zoom, static_cast<float>(phase) * 1000 * zoom});
      auto start = std::chrono::steady_clock::now();
      double cpuStart = ThreadCpuMilliseconds();
      world.runtime.Tick();
      cpu += ThreadCpuMilliseconds() - cpuStart;
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  double sum = 0;
  for (double t : frames) sum += t;
  state.counters["mean_ms"] = sum / static_cast<double>(frames.size());
  state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
  state.counters["cpu_mean_ms"] = cpu / (300.0 * static_cast<double>(state.iterations()));
  state.counters["vertices_last"] = static_cast<double>(world.ui.LastDrawList().Vertices().size());
}

void BM_PanAndZoom300Frames(benchmark::State& state) {
  PanAndZoom(state, true);
  state.SetLabel("1,000 nodes, 2,000 lines");
}
BENCHMARK(BM_PanAndZoom300Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferencePanAndZoomWithoutLines(benchmark::State& state) {
  PanAndZoom(state, false);
  state.SetLabel("reference: the nodes alone");
}
BENCHMARK(BM_ReferencePanAndZoomWithoutLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the build is timed: the runtime is made before and torn down after (its teardown is
// reported beside, as teardown_ms of the last round).
void BM_GraphBuild(benchmark::State& state) {
  double teardown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<Engine::Runtime>();
    auto renderer = std::make_unique<Engine::NullRenderer>(1080, 2400);
    auto ui = std::make_unique<Engine::UISystem>(*runtime, renderer.get());
    auto chart = std::make_unique<GraphTest::StoryGraph>();
    state.ResumeTiming();
    chart->Build();
    benchmark::DoNotOptimize(chart->connections);
    state.PauseTiming();
    auto start = std::chrono::steady_clock::now();
    ui.reset();
    runtime.reset();
    chart.reset();
    teardown = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["teardown_ms"] = teardown;
  state.SetLabel("1,000 nodes and 2,000 connections with their points");
}
BENCHMARK(BM_GraphBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
