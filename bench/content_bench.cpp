// Content loads: a loader data of 200 template assets loaded and released, and a scene of 2,000
// objects loaded by key, from files in a temporary assets folder.
#include "content/loader/AssetLoaderHandle.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/Runtime.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

using namespace Engine;
using namespace Engine::Content;

// Writes a small assets tree (200 template files, one scene and the catalog that maps keys to
// their paths under the root) and returns its root. The process id in the folder name keeps runs
// in parallel processes apart. The template entries share the label "Bench", which is what the
// loader benchmark asks for.
std::filesystem::path MakeAssets() {
  auto root = std::filesystem::temp_directory_path() / ("halfday-content-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "content");
  std::filesystem::create_directories(root / "templates");
  std::filesystem::create_directories(root / "scenes");
  nlohmann::json entries = nlohmann::json::array();
  for (int i = 0; i < 200; ++i) {
    std::string name = "Widget" + std::to_string(i);
    std::ofstream(root / "templates" / (name + ".json"))
        << R"({"objects": [{"name": ")" << name << R"(", "children": [{"name": "A"}, {"name": "B"}]}]})";
    entries.push_back({{"key", "Bench/" + name}, {"type", "template"}, {"path", "templates/" + name + ".json"},
                       {"labels", {"Bench"}}});
  }
  // 200 roots with nine children each: 200 × (1 + 9) = 2,000 objects.
  nlohmann::json objects = nlohmann::json::array();
  for (int i = 0; i < 200; ++i) {
    nlohmann::json children = nlohmann::json::array();
    for (int j = 0; j < 9; ++j) children.push_back({{"name", "Child" + std::to_string(j)}, {"position", {j, 0, 0}}});
    objects.push_back({{"name", "Root" + std::to_string(i)}, {"children", children}});
  }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before anything reads it.
  std::ofstream(root / "scenes" / "Big.json") << nlohmann::json{{"objects", objects}}.dump();
  entries.push_back({{"key", "Big"}, {"type", "scene"}, {"path", "scenes/Big.json"}});
  std::ofstream(root / "content" / "catalog.json") << nlohmann::json{{"entries", entries}}.dump();
  return root;
}

struct Fixture {
  std::filesystem::path root = MakeAssets();
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;
  Fixture() {
    Log::SetStderrEnabled(false);
    RuntimeOptions options;
    options.Application.AssetsDir = root;
    options.Application.DataDir = root / "data";
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<ContentSystem>();
    content->SetLoadLatencyFrames(0);
    // Initialization finishes through the runtime's ticks, so the loop drives frames until it
    // reports done.
    auto init = content->Initialize();
    while (!init.IsDone()) runtime->Tick();
  }
  // The order matters: the runtime shuts down while the content system still exists, the content
  // system goes before the runtime, and the folder is deleted last.
  ~Fixture() {
    runtime->Shutdown();
    content.reset();
    runtime.reset();
    std::filesystem::remove_all(root);
  }
};

void BM_LoadAndReleaseLoaderDataOf200Assets(benchmark::State& state) {
  Fixture f;
  auto loader = Halfday::AssetLoaderHandle::Instance();
  Halfday::AssetLoaderData data;
  data.Name = "BenchLoader";
  data.Key = "Bench";
  data.LabelToPoolDatas.push_back({"Bench", true, Halfday::LabelToPoolData::ObjectType::GameObject});
  // An iteration queues the data, loads it over as many ticks as it takes and releases it, so the
  // time covers the three together.
  for (auto _ : state) {
    loader->AddPreloadData(data);
    auto t = loader->Load();
    while (!t.IsDone()) f.runtime->Tick();
    loader->ReleaseAll();
  }
}
BENCHMARK(BM_LoadAndReleaseLoaderDataOf200Assets)->Unit(benchmark::kMillisecond);

void BM_LoadSceneOf2000Objects(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto load = f.content->LoadScene("Big", LoadSceneMode::Additive);
    while (!load.IsDone()) f.runtime->Tick();
    // The unload is part of the measured time. Without it the additive scenes would pile up from
    // one iteration to the next.
    f.content->UnloadScene(load);
  }
}
BENCHMARK(BM_LoadSceneOf2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
