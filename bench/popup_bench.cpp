// A popup from the pool to its first drawn frame (the budget is 2 ms): the shipped templates
// pooled by the "UI" loader data as in play, one frame of the null renderer per popup.
#include "app/GameStartup.h"
#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "screens/popups/Popup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Advances the runtime in 10 ms steps until the operation reports done, for at most 200 ticks or 2
// s of runtime time. An operation already done costs no tick. True means only that it ended, so a
// caller that needs a result still has to look at it.
template <typename T>
bool Finish(Engine::Runtime& runtime, const T& pending) {
  for (int i = 0; i < 200 && !pending.IsDone(); ++i) runtime.Tick(0.01);
  return pending.IsDone();
}

// Taking the confirmation dialog, filling it as a caller does, and the frame that first draws
// it; "budget_fraction" is that time over 2 ms.
void BM_ConfirmationDialogFromPoolToFirstFrame(benchmark::State& state) {
  const std::string name = "UIWarningPopupBase";
  Engine::Log::SetStderrEnabled(false);
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
  // The process id keeps two runs at the same time out of each other's data folder.
  options.Application.DataDir = std::filesystem::temp_directory_path() / ("halfday-popup-bench-" + std::to_string(::getpid()));
  Engine::Runtime runtime(options);
  Engine::NullRenderer renderer{1280, 720};
  Engine::UISystem ui{runtime, &renderer};
  Halfday::GameStartup game;
  auto init = game.Content().Initialize();
  auto loader = Halfday::AssetLoaderHandle::Instance();
  auto bridge = Halfday::AssetToPoolManager::Instance();
  auto read = Halfday::ReadLoaderData("UILoader");
  // Both operations were started above, but the second is waited for only if the first finishes.
  if (!Finish(runtime, init) || !Finish(runtime, read)) {
    state.SkipWithError("the content or the UI loader data did not load");
    return;
  }
  std::optional<Halfday::AssetLoaderData> data = read.Result();
  if (!data) {
    state.SkipWithError("no UI loader data");
    return;
  }
  loader->AddPreloadData(*data);
  auto load = loader->Load();
  // The outcome of this wait is not used; the pool lookup below decides whether the run can go on.
  Finish(runtime, load);
  auto pools = Halfday::ObjectPoolManager::Instance();
  if (!pools->HasPool(name)) {
    state.SkipWithError("the template is not pooled");
    return;
  }
  double timed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto object = pools->Get(name);
    auto popup = object->GetComponent<Halfday::Popup>();
    popup->SetMessage("Start a new game? The progress of this slot is lost.");
    popup->CreateButton("Confirm");
    popup->CreateButton("Cancel");
    runtime.Tick(0.01);
    benchmark::DoNotOptimize(ui.LastDrawList().Vertices().size());
    // Summed by hand for the counter below, and read before the pause so that disposal stays out
    // of it.
    timed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    // Taken before the disposal and its extra tick, so it describes the frame that was timed.
    const bool drawn = !ui.LastDrawList().Vertices().empty();
    popup->Dispose();
    runtime.Tick(0.01);
    // Tested after the disposal, so a failed iteration still gives up its popup.
    if (!drawn) {
      state.SkipWithError("nothing drawn");
      break;
    }
    state.ResumeTiming();
  }
  // For example, 0.3 s over 200 iterations is 1.5 ms each, a fraction of 0.75; above 1 the budget
  // is exceeded. The guard avoids dividing by zero iterations.
  if (state.iterations() > 0) state.counters["budget_fraction"] = timed / double(state.iterations()) / 0.002;
  std::filesystem::remove_all(options.Application.DataDir);
}
BENCHMARK(BM_ConfirmationDialogFromPoolToFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
