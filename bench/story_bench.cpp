// The save slots' costs on the main thread with the real preferences store: saving a store of
// 2,000 values with 100 slots present (target under 5 ms, and at most 1.25 times the same save
// with one slot present), loading it (under 5 ms), a full reset over a 100-entry slot list
// (under 16.7 ms) and an idle play frame with every story watcher (under 50 us). Peak memory
// with 100 such slots is reported as "peak_MB" (target under 64).
#include "bench/GameSaveWorld.h"
#include "bench/TwoThousandValueStore.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "engine/prefs/Preferences.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameSave.h"
#include "story/state/PlayerStatusModel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

// A runtime with the records, the save component and a dialogue system holding 2,000 values.
struct World {
  explicit World(int slots) {
    Engine::Log::SetStderrEnabled(false);
    data = std::filesystem::temp_directory_path() / ("halfday-story-bench-" + std::to_string(slots));
    std::filesystem::remove_all(data);
    Engine::RuntimeOptions options;
    options.Application.DataDir = data;
    options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
    runtime = std::make_unique<Engine::Runtime>(options);
    std::vector<std::string> list;
    for (int i = 0; i < 100; ++i) list.push_back(std::to_string(i));
    save = Bench::PlaceGameSave(std::move(list));

    auto dm = Engine::GameObject::Create("DialogueManager2D(Clone)")->AddComponent<Engine::DialogueManager>();
    dm->Open("dialogue/story.json");
    auto& ds = *Engine::DialogueManager::Instance();
    ds.Start();
    Bench::FillStore(ds);
    auto modelObject = Engine::GameObject::Create("PlayerStatusModel");
    modelObject->AddComponent<Halfday::PlayerStatusModel>();
    runtime->Tick();
    Halfday::GameDelegate::InvokeOnDialogueInit();
    for (int slot = 0; slot < slots; ++slot) save->SetSlotAndSave(slot);
    runtime->Tick();
    Engine::FileWriter::Shared().WaitIdle();
  }
  ~World() {
    runtime->Shutdown();
    Engine::FileWriter::Shared().WaitIdle();
    runtime.reset();
    std::filesystem::remove_all(data);
  }
  std::filesystem::path data;
  std::unique_ptr<Engine::Runtime> runtime;
  Engine::Ref<Halfday::GameSave> save;
};

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SaveWithSlotsPresent(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  world.save->SetSlotIndex(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.save->Save());
    state.PauseTiming();
    Engine::FileWriter::Shared().WaitIdle();  // the background write is not the main thread's
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SaveWithSlotsPresent)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LoadWith100Slots(benchmark::State& state) {
  World world(100);
  world.save->SetSlotIndex(50);
  for (auto _ : state) world.save->Load();
}
BENCHMARK(BM_LoadWith100Slots)->Unit(benchmark::kMillisecond);

void BM_FullResetOver100Entries(benchmark::State& state) {
  World world(0);
  for (auto _ : state) {
    state.PauseTiming();
    for (int slot = 0; slot < 100; ++slot) world.save->SetSlotAndSave(slot);
    Engine::FileWriter::Shared().WaitIdle();
    state.ResumeTiming();
    world.save->ResetAllSlots();
    state.PauseTiming();
    Engine::FileWriter::Shared().WaitIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullResetOver100Entries)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdlePlayFrame(benchmark::State& state) {
  World world(1);
  for (auto _ : state) world.runtime->Tick();
}
BENCHMARK(BM_IdlePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
