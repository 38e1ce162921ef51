// From a fresh runtime to the first frame of the interactive main menu, on the shipped start-up
// scene data with no logo time: systems up, the records read, the three core scenes loaded,
// the main menu's loader data in. The reference is a runtime that ticks the same number of
// empty frames, so the ratio shows what the start-up itself costs. "peak_rss_MB" is the
// process's peak resident memory once the menu is up.
// Targets: under 1 s per start-up; peak memory at the main menu under 150 MB.
#include "app/GameStartup.h"
#include "core/preload/PreloadSceneHandle.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "story/starter/StarterScene.h"
#include "tests/support/ProcessId.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

namespace {

std::filesystem::path DataFolder() {
  return std::filesystem::temp_directory_path() / ("halfday-startup-bench-" + std::to_string(TestSupport::ThisProcessId()));
}

Engine::RuntimeOptions Options() {
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
  options.Application.DataDir = DataFolder();
  return options;
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int g_frames = 0;  // frames the last start-up took, for the reference

void BM_StartUpToMainMenu(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  for (auto _ : state) {
    Engine::Runtime runtime(Options());
    bool menu = false;
    Engine::DisposableList subscriptions;
    Halfday::PreloadSceneHandle::OnPreloadSceneCompleted()
        .Subscribe([&](Engine::Unit) { menu = true; })
        .AddTo(subscriptions);
    {
      Halfday::GameStartup game;
      if (!game.LoadScene("Starter")) {
        state.SkipWithError("the start-up scene could not be loaded");
        break;
      }
      if (auto starter = runtime.Scenes().FindFirst<Halfday::StarterScene>()) starter->_delayLogo = 0;
      int frames = 0;
      while (!menu && frames < 10000) {
        runtime.Tick(1.0 / 60);
        ++frames;
      }
      runtime.Tick(1.0 / 60);  // the menu's first interactive frame
      g_frames = frames + 1;
      if (!menu) state.SkipWithError("the main menu never came up");
      subscriptions.Clear();
      runtime.Shutdown();
    }
  }
  state.counters["frames"] = g_frames;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  std::filesystem::remove_all(DataFolder());
}
BENCHMARK(BM_StartUpToMainMenu)->Unit(benchmark::kMillisecond);

void BM_ReferenceEmptyFrames(benchmark::State& state) {
  for (auto _ : state) {
    Engine::Runtime runtime(Options());
    for (int i = 0; i < g_frames; ++i) runtime.Tick(1.0 / 60);
    runtime.Shutdown();
  }
  state.counters["frames"] = g_frames;
}
BENCHMARK(BM_ReferenceEmptyFrames)->Unit(benchmark::kMillisecond);

}  // namespace
