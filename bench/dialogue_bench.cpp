// The dialogue system's per-frame cost (watchers run every frame; target under 0.2 ms with 200)
// and the cost of saving and loading a store of 2,000 values (target under 5 ms each), each
// beside a reference in the same process: the 200 reads as one compiled Lua function, and the JSON
// library writing and parsing the same save text.
#include "engine/dialogue/DialogueSystem.h"
#include "engine/dialogue/SaveSystem.h"
#include "engine/kernel/Log.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

Engine::DialogueDatabase EmptyDatabase() {
  std::string error;
  return *Engine::DialogueDatabase::Parse(R"({"version":1})", "bench", &error);
}

// 2,000 values: 1,000 variables of mixed kinds and 50 actors and 50 items of 10 fields each.
void FillStore(Engine::DialogueSystem& ds) {
  for (int i = 0; i < 1000; ++i) {
    std::string name = "Var" + std::to_string(i);
    switch (i % 4) {
      case 0: ds.SetVariable(name, i); break;
      case 1: ds.SetVariable(name, i * 0.5); break;
      case 2: ds.SetVariable(name, i % 3 == 0); break;
      default: ds.SetVariable(name, "|Clip_" + std::to_string(i) + "|Clip_" + std::to_string(i + 1));
    }
  }
  for (int a = 0; a < 50; ++a)
    for (int f = 0; f < 10; ++f) {
      ds.SetActorField("Actor" + std::to_string(a), "Field" + std::to_string(f), a * f);
      ds.SetItemField("Item" + std::to_string(a), "Field" + std::to_string(f), "text" + std::to_string(f));
    }
}

void BM_UpdateWith200Watchers(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  for (int i = 0; i < 200; ++i) {
    ds.SetItemField("Item" + std::to_string(i), "Amount", i);
    std::string expression = i % 2 ? "Item['Item" + std::to_string(i) + "'].Amount"
                                    : "Variable['Var" + std::to_string(i) + "']";
    ds.Watchers().Add(expression, [](const Engine::LuaValue&) {});
  }
  int frame = 0;
  for (auto _ : state) {
    // One value changes per frame, as on the main road.
    ds.SetItemField("Item1", "Amount", ++frame);
    ds.Update(1.0 / 60);
  }
}
BENCHMARK(BM_UpdateWith200Watchers)->Unit(benchmark::kMicrosecond);

void BM_Reference200ReadsInOneChunk(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  std::string chunk = "(function() local x\n";
  for (int i = 0; i < 200; ++i) {
    ds.SetItemField("Item" + std::to_string(i), "Amount", i);
    chunk += i % 2 ? "x = Item['Item" + std::to_string(i) + "'].Amount\n" : "x = Variable['Var" + std::to_string(i) + "']\n";
  }
  chunk += "end)()";
  int handle = ds.Store().CompileExpression(chunk, "reference");
  for (auto _ : state) benchmark::DoNotOptimize(ds.Store().Evaluate(handle, nullptr));
}
BENCHMARK(BM_Reference200ReadsInOneChunk)->Unit(benchmark::kMicrosecond);

void BM_SaveStoreOf2000Values(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  FillStore(ds);
  Engine::MemorySlotPreferences prefs;
  Engine::PreferencesStorer storer(prefs);
  Engine::SaveSystem saves([&] { return &ds; }, storer);
  for (auto _ : state) benchmark::DoNotOptimize(saves.SaveToSlot(1));
}
BENCHMARK(BM_SaveStoreOf2000Values)->Unit(benchmark::kMillisecond);

void BM_LoadStoreOf2000Values(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  FillStore(ds);
  Engine::MemorySlotPreferences prefs;
  Engine::PreferencesStorer storer(prefs);
  Engine::SaveSystem saves([&] { return &ds; }, storer);
  saves.SaveToSlot(1);
  for (auto _ : state) benchmark::DoNotOptimize(saves.LoadFromSlot(1));
}
BENCHMARK(BM_LoadStoreOf2000Values)->Unit(benchmark::kMillisecond);

void BM_ReferenceJsonWriteAndParse(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::DialogueSystem ds(EmptyDatabase());
  FillStore(ds);
  auto json = nlohmann::json::parse(ds.GetSaveData());
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(json.dump()));
}
BENCHMARK(BM_ReferenceJsonWriteAndParse)->Unit(benchmark::kMillisecond);

}  // namespace
