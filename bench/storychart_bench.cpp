// The story flowchart: the path highlight's index against the pair-by-pair scan it replaces
// (200 journey entries over 2,000 connections, both timed in the same run: index_ms and
// scan_over_index; targets 2 ms and 20 times), and opening a 1,000-node story chart on the null
// renderer (longest_frame_ms over the frames of the opening, with the costliest frame's CPU time
// beside it; target 16.7 ms).
#include "bench/ThreadCpuTime.h"
#include "tests/flowchart/graph/StoryGraphFixture.h"
#include "tests/flowchart/story/LargeStoryChart.h"

#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/story/JourneyHighlight.h"
#include "flowchart/story/NodeConnectGenerator.h"
#include "flowchart/story/NodeConnectionController.h"
#include "flowchart/story/NodeHightlightConnection.h"
#include "flowchart/story/TimelineStory.h"
#include "flowchart/tables/NodeTables.h"
#include "story/state/GameplayRecords.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include "tests/support/ProcessId.h"

namespace {

using BenchSupport::ThreadCpuMilliseconds;

using Clock = std::chrono::steady_clock;
using namespace Halfday;

// Wall time, so it includes any time the thread spent waiting; ThreadCpuMilliseconds is read
// beside it where that difference matters.
double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Column 3, row 5 gives "S3_5". Node IDs and journey entries both come from here, so they match by
// construction.
std::string Name(int column, int row) { return "S" + std::to_string(column) + "_" + std::to_string(row); }

void BM_HighlightIndexedAgainstScan(benchmark::State& state) {
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 2400};
  Engine::UISystem ui{runtime, &renderer};
  GraphTest::StoryGraph chart;
  chart.Build();
  using G = GraphTest::StoryGraph;
  for (int c = 0; c < G::Columns; ++c)
    for (int r = 0; r < G::Rows; ++r) {
      // Nodes are stored column by column: with 10 rows, column 3, row 5 would be index 35. Both
      // ends of a node get the same ID, which is what the journey refers to.
      const auto i = static_cast<std::size_t>(c * G::Rows + r);
      chart.ins[i]->SetID(Name(c, r));
      chart.outs[i]->SetID(Name(c, r));
    }
  std::vector<std::string> journey;
  for (int c = 0; c < G::Columns; ++c) journey.push_back(Name(c, 0));
  // The journey goes along row 0, then starts again at column 0 on row 5, which gives two entries
  // per column. The chart needs at least six rows for these names to exist.
  for (int c = 0; c < G::Columns; ++c) journey.push_back(Name(c, 5));
  const auto& connections = chart.manager->localConnections;

  std::size_t found = 0;
  for (auto _ : state) {
    auto hits = FindJourneyConnections(connections, journey);
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  // Both once more, timed alike, so the ratio compares like with like on this machine now.
  auto start = Clock::now();
  // These two calls run after the measured loop, so the slow scan stays out of the benchmark's own
  // time. It also means index_ms and scan_ms are each a single call, not a mean over the
  // iterations.
  auto indexed = FindJourneyConnections(connections, journey);
  const double indexMs = MillisecondsSince(start);
  start = Clock::now();
  auto scanned = FindJourneyConnectionsByScan(connections, journey);
  const double scanMs = MillisecondsSince(start);
  // The speed-up only counts if the results are equal, so a mismatch turns the run into an error.
  if (indexed != scanned) state.SkipWithError("the index and the scan disagree");
  state.counters["connections"] = double(connections.size());
  state.counters["journey"] = double(journey.size());
  state.counters["found"] = double(found);
  state.counters["index_ms"] = indexMs;
  state.counters["scan_ms"] = scanMs;
  state.counters["scan_over_index"] = indexMs > 0 ? scanMs / indexMs : 0;
}
BENCHMARK(BM_HighlightIndexedAgainstScan)->Unit(benchmark::kMillisecond);

void BM_OpenStoryChart1000Nodes(benchmark::State& state) {
  // The process id keeps two runs at the same time from deleting each other's folder.
  const auto data = std::filesystem::temp_directory_path() /
                    ("halfday-storychart-bench-" + std::to_string(TestSupport::ThisProcessId()));
  double longest = 0, total = 0, longestCpu = 0;
  int frames = 0, longestFrame = 0;
  std::size_t connections = 0;
  for (auto _ : state) {
    // Creating the runtime, the records and the chart is off the clock; timing resumes just before
    // the chart is made visible.
    state.PauseTiming();
    std::filesystem::remove_all(data);
    {
      Engine::RuntimeOptions options;
      options.Application.DataDir = data;
      Engine::Runtime runtime(options);
      Engine::NullRenderer renderer{1080, 2400};
      Engine::UISystem ui{runtime, &renderer};
      StoryTest::StoryRecords records;
      // Set before the chart is built, so the build and the opening both find story mode.
      GameManager::Instance()->TimelineMode = TimelineMode::Story;
      // 100 by 10 makes the 1,000 nodes.
      StoryTest::LargeStoryChart chart{100, 10};
      chart.Build(*records.watched, *records.gameplay);
      runtime.TickFrames(2);
      state.ResumeTiming();
      // Raising the alpha is what starts the opening. The call is inside the benchmark's time but
      // before the first frame's start, so longest_frame_ms does not include it.
      chart.group->SetAlpha(1);
      // The opening spreads over frames: enough of them for the whole build and the lines after.
      for (int i = 0; i < 30; ++i) {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        runtime.Tick();
        const double ms = MillisecondsSince(start);
        // A maximum of its own, so it may come from a different frame than the longest wall time.
        // A wall time far above it points to waiting rather than work.
        longestCpu = std::max(longestCpu, ThreadCpuMilliseconds() - cpuStart);
        // The maximum runs over all iterations, and the frame number counts from 1 within its own
        // iteration. On a tie the earlier frame stays.
        if (ms > longest) {
          longest = ms;
          longestFrame = i + 1;
        }
        total += ms;
        ++frames;
      }
      state.PauseTiming();
      // If the chart were still unfinished after 30 frames, the longest frame would describe only
      // part of the build, so the run is reported as an error.
      if (!chart.story->HaveSetup()) state.SkipWithError("the chart was not built within the frames measured");
      // Read before the shutdown, while the chart and its connections still exist.
      connections = Graph::PLXSystemManager::Connections().size();
      runtime.Shutdown();
    }
    // Comes after the inner block has closed, so the runtime that used the folder is already
    // destroyed.
    std::filesystem::remove_all(data);
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["longest_frame_cpu_ms"] = longestCpu;
  state.counters["longest_frame"] = longestFrame;  // 1: the frame the chart starts opening
  state.counters["mean_frame_ms"] = frames ? total / frames : 0;
  state.counters["connections"] = double(connections);
}
// Three iterations of 30 frames make the mean one over 90 frames.
BENCHMARK(BM_OpenStoryChart1000Nodes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
