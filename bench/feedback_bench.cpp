// The requirement display's scan of a 4 KiB condition (the budget is 20 µs), and the frames of
// the choice feedback's three sliding blocks against the same frames without them (the budget
// is 0.2 ms a frame more), on the null renderer with the shipped template pooled as in play.
#include "app/GameStartup.h"
#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/game/GameManager.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "debug/flags/DebugManager.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "screens/choicefeedback/UIChoiceFeedbackPopup.h"
#include "story/conditions/ConditionScanner.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Authored parts, repeated up to the cap.
std::string FourKiBCondition() {
  const std::string parts[] = {"(Item['Brain'].Amount >= 125)", "(Actor['Daska'].Relationship > 30)",
                               "(Variable['HasNewGamePlus'] == true)", "(Item['Sense'].Amount >= 50)"};
  std::string text;
  for (std::size_t i = 0;; ++i) {
    const std::string next = (text.empty() ? "" : " and ") + parts[i % 4];
    if (text.size() + next.size() > 4096) break;
    text += next;
  }
  text.resize(4096, ' ');
  return text;
}

void BM_ScanA4KiBCondition(benchmark::State& state) {
  const std::string text = FourKiBCondition();
  double timed = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto root = Halfday::ScanConditions(text);
    std::size_t chars = 0;
    for (const auto& entry : root.Conditions) chars += Halfday::RequirementPercentText(entry.Target, 250).size();
    benchmark::DoNotOptimize(chars);
    timed += std::chrono::duration<double>(Clock::now() - start).count();
  }
  if (state.iterations() > 0) state.counters["budget_fraction"] = timed / double(state.iterations()) / 20e-6;
}
BENCHMARK(BM_ScanA4KiBCondition)->Unit(benchmark::kMicrosecond);

template <typename T>
bool Finish(Engine::Runtime& runtime, const T& pending) {
  for (int i = 0; i < 200 && !pending.IsDone(); ++i) runtime.Tick(0.01);
  return pending.IsDone();
}

// One iteration: a showing of three blocks from its first sliding frame to its dispose, each
// frame timed, then as many frames without it. "extra_us" is the difference a frame.
void BM_ThreeSlidingBlocksFrame(benchmark::State& state) {
  constexpr double kFrame = 1.0 / 60;
  Engine::Log::SetStderrEnabled(false);
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
  options.Application.DataDir =
      std::filesystem::temp_directory_path() / ("halfday-feedback-bench-" + std::to_string(::getpid()));
  Engine::Runtime runtime(options);
  Engine::NullRenderer renderer{1280, 720};
  Engine::UISystem ui{runtime, &renderer};
  Halfday::GameStartup game;
  auto init = game.Content().Initialize();
  auto loader = Halfday::AssetLoaderHandle::Instance();
  auto bridge = Halfday::AssetToPoolManager::Instance();
  auto read = Halfday::ReadLoaderData("UILoader");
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
  Finish(runtime, load);
  Halfday::DebugManager::Instance()->ForceEnableChoiceFeedback = true;
  Halfday::GameManager::Instance()->CurrentScene = Halfday::SceneEnum::GamePlay;

  double with = 0, without = 0;
  long frames = 0;
  for (auto _ : state) {
    auto popup = Halfday::UIChoiceFeedbackPopup::Instance();
    if (!popup) {
      state.SkipWithError("the popup is not pooled");
      break;
    }
    popup->RelationshipDiff = 8;
    popup->RelationshipMax = 155;
    popup->SenseDiff = 3;
    popup->BrainDiff = -2;
    popup->ShowPopup();
    // Up to the showing: the request's wait, then the blocks laid out while hidden.
    while (Engine::Alive(popup) && !popup->_relationshipParent->Owner().ActiveSelf()) runtime.Tick(kFrame);
    while (Engine::Alive(popup) && popup->CanvasGroup()->Alpha() < 1) runtime.Tick(kFrame);
    long shown = 0;
    const auto start = Clock::now();
    while (Engine::Alive(popup)) {
      runtime.Tick(kFrame);
      ++shown;
    }
    with += std::chrono::duration<double>(Clock::now() - start).count();
    const auto plain = Clock::now();
    for (long i = 0; i < shown; ++i) runtime.Tick(kFrame);
    without += std::chrono::duration<double>(Clock::now() - plain).count();
    frames += shown;
  }
  if (frames > 0) {
    const double extra = (with - without) / double(frames);
    state.counters["frame_with_us"] = with / double(frames) * 1e6;
    state.counters["frame_without_us"] = without / double(frames) * 1e6;
    state.counters["extra_us"] = extra * 1e6;
    state.counters["budget_fraction"] = extra / 0.2e-3;
  }
  std::filesystem::remove_all(options.Application.DataDir);
}
BENCHMARK(BM_ThreeSlidingBlocksFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
