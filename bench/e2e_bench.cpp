// A headless play-script run of the shipped start-up on the virtual clock, as `halfday
// --headless --script` plays it: "wall_per_virtual" is the run's wall time over its virtual
// time, "longest_tick_ms" its slowest frame (settling included), "peak_rss_MB" the process's
// peak resident memory. The reference runs the same number of empty frames.
// Targets: wall time under a fifth of the virtual time, no tick over 16.7 ms, under 250 MB.
#include "app/GameStartup.h"
#include "app/script/ScriptRunner.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/ProcessId.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

const char* kScript =
    "wait event OnloadCoreSceneComplete within 5\n"
    "wait 20\n";

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

Engine::RuntimeOptions Options() {
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
  options.Application.DataDir =
      std::filesystem::temp_directory_path() / ("halfday-e2e-bench-" + std::to_string(TestSupport::ThisProcessId()));
  return options;
}

std::int64_t g_frames = 0;  // frames the last run took, for the reference

void BM_HeadlessScriptRun(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  double longest = 0, wall = 0, virtualTime = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(Options().Application.DataDir);
    Engine::Runtime runtime(Options());
    Engine::HeadlessBackend backend(runtime);
    std::string error;
    auto script = Halfday::Script::ReadPlayScript(kScript, "bench.script", error);
    if (!backend.Open(error) || !script) {
      state.SkipWithError(error.c_str());
      break;
    }
    Halfday::Script::EventLog log(runtime);
    Halfday::Script::ScriptRunner runner(runtime, backend.Input(), backend.UI(), std::move(*script), log);
    Halfday::GameStartup game;
    if (!game.LoadScene("Starter")) {
      state.SkipWithError("the start-up scene could not be loaded");
      break;
    }
    auto last = std::chrono::steady_clock::now();
    const auto start = last;
    const int hook = runtime.AddHook(Engine::FrameHook::InputPoll, [&] {
      const auto now = std::chrono::steady_clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    });
    g_frames = backend.Run(100000);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    virtualTime = runtime.Time().UnscaledTime;
    runtime.RemoveHook(hook);
    runner.OnRunEnded();
    if (runner.Failed()) {
      state.SkipWithError(runner.Error().c_str());
      break;
    }
    runtime.Shutdown();
  }
  state.counters["wall_per_virtual"] = virtualTime > 0 ? wall / virtualTime : 0;
  state.counters["longest_tick_ms"] = longest;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  std::filesystem::remove_all(Options().Application.DataDir);
}
BENCHMARK(BM_HeadlessScriptRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceEmptyFrames(benchmark::State& state) {
  for (auto _ : state) {
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    std::string error;
    backend.Open(error);
    backend.Run(std::max<std::int64_t>(g_frames, 1));
  }
}
BENCHMARK(BM_ReferenceEmptyFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
