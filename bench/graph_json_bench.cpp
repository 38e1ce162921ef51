// Graph JSON on the story-sized chart (1,000 nodes, 2,000 soft-Z lines with their points;
// tests/flowchart/graph/StoryGraphFixture.h):
//  - the whole graph written (target under 30 ms);
//  - the text read and checked into records, beside a plain JSON parse of the same text
//    (target: the read at most 3 times the parse; read_over_parse reports the ratio);
//  - the text read, checked and rebuilt into an empty graph from templates (target under 150 ms).
#include "bench/StoryChartWorld.h"
#include "tests/flowchart/graph/StoryGraphFixture.h"

#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/GraphJson.h"
#include "flowchart/graph/GraphRegistration.h"
#include "flowchart/graph/GraphSerializer.h"
#include "flowchart/graph/PLXSystemManager.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using BenchSupport::ChartWorld;

using namespace Halfday::Graph;

const std::string& ChartText() {
  static const std::string text = [] {
    ChartWorld world;
    return GraphSerializer::ToJSON(*world.chart.manager);
  }();
  return text;
}

// An empty overlay graph and the templates of the chart's elements (node "node", ports "Port").
struct EmptyWorld {
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 2400};
  Engine::UISystem ui{runtime, &renderer};
  GraphManager* manager = nullptr;
  DeserializationTemplates* templates = nullptr;
  Engine::Ref<Engine::GameObject> holder;

  EmptyWorld() {
    renderer.SetRecording(false);
    Engine::RegisterUIComponents();
    Halfday::RegisterFlowchartGraphComponents();
    auto canvas = Engine::GameObject::Create("Flowchart");
    Engine::RectTransform::Ensure(*canvas);
    canvas->AddComponent<Engine::Canvas>();
    auto graph = Engine::GameObject::Create("Graph", canvas);
    Engine::RectTransform::Ensure(*graph)->Stretch();
    manager = graph->AddComponent<GraphManager>().get();
    holder = Engine::GameObject::Create("Template Holder");
    holder->SetActive(false);
    auto node = Engine::GameObject::Create("Node Template", holder);
    Engine::RectTransform::Ensure(*node);
    node->AddComponent<Node>();
    templates = Engine::GameObject::Create("Templates")->AddComponent<DeserializationTemplates>().get();
    templates->nodeTemplates.templates.push_back({"node", node});
    for (auto polarity : {PolarityType::In, PolarityType::Out}) {
      auto port = Engine::GameObject::Create("Port Template", holder);
      Engine::RectTransform::Ensure(*port)->SetSizeDelta({20, 20});
      port->AddComponent<Port>()->SetPolarity(polarity);
      templates->PortTemplates(polarity).templates.push_back({"Port", port});
    }
    runtime.TickFrames(1);
  }
};

void BM_GraphWrite(benchmark::State& state) {
  ChartWorld world;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = GraphSerializer::ToJSON(*world.chart.manager);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel("1,000 nodes, 2,000 connections");
}
BENCHMARK(BM_GraphWrite)->Unit(benchmark::kMillisecond);

void BM_ReferencePlainParse(benchmark::State& state) {
  const std::string& text = ChartText();
  for (auto _ : state) {
    auto document = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(document.size());
  }
  state.SetLabel("reference: the same text parsed");
}
BENCHMARK(BM_ReferencePlainParse)->Unit(benchmark::kMillisecond);

double Mean(std::chrono::steady_clock::duration total, int rounds) {
  return std::chrono::duration<double, std::milli>(total).count() / rounds;
}

// The read and the plain parse alternate in one run, so both meet the same machine load.
void BM_GraphReadAndCheck(benchmark::State& state) {
  const std::string& text = ChartText();
  std::chrono::steady_clock::duration read{}, parse{};
  int rounds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    SerializableGraph graph = GraphJson::ReadGraph(text, "chart.txt");
    auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(graph.serializableConnections.size());
    state.PauseTiming();
    auto plainStart = std::chrono::steady_clock::now();
    {
      // Parsed and dropped, as the read drops its document.
      auto document = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(document.size());
    }
    auto plainEnd = std::chrono::steady_clock::now();
    state.ResumeTiming();
    read += middle - start;
    parse += plainEnd - plainStart;
    ++rounds;
  }
  state.counters["read_ms"] = Mean(read, rounds);
  state.counters["parse_ms"] = Mean(parse, rounds);
  state.counters["read_over_parse"] = Mean(read, rounds) / Mean(parse, rounds);
  state.SetLabel("records checked, no objects made");
}
BENCHMARK(BM_GraphReadAndCheck)->Unit(benchmark::kMillisecond);

void BM_GraphReadCheckAndRebuild(benchmark::State& state) {
  const std::string& text = ChartText();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<EmptyWorld>();
    state.ResumeTiming();
    std::string error;
    if (!GraphSerializer::FromJSONInstantiate(*world->manager, text, world->manager->Owner(), world->templates,
                                              "chart.txt", &error))
      throw std::runtime_error(error);
    state.PauseTiming();
    if (PLXSystemManager::Connections().size() != 2000) throw std::runtime_error("the rebuild lost connections");
    world.reset();
    state.ResumeTiming();
  }
  state.SetLabel("1,000 nodes with 2,000 ports and 2,000 connections made");
}
BENCHMARK(BM_GraphReadCheckAndRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
