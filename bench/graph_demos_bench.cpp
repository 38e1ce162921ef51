// The logic-gate demonstration's hook run over 200 gates (target under 1 ms): 40 rows of two
// value gates into an AND, an OR or a XOR (by turns), with a NOT and an end gate after it, every
// wire's animation set from its gate. Beside it the same hook run with no gates, the
// floor of a hook run.
#include "debug/graphdemos/LogicGates.h"

#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Halfday::Graph;
using namespace Halfday::GraphDemos::LogicGates;

// Holds the scene that one hook benchmark runs over. The runtime and renderer are declared before
// the UI system because it is built from both, and so they also outlive it.
struct GatesWorld {
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1920, 1080};
  Engine::UISystem ui{runtime, &renderer};
  GraphManager* manager = nullptr;
  int gates = 0;

  // Each row adds five gates and four wires, so 40 rows give 200 gates and 160 wires. Zero rows
  // still leave the canvas, the line renderer and both managers in place.
  explicit GatesWorld(int rows) {
    renderer.SetRecording(false);
    auto canvas = Engine::GameObject::Create("Canvas");
    Engine::RectTransform::Ensure(*canvas);
    canvas->AddComponent<Engine::Canvas>();
    auto graph = Engine::GameObject::Create("Graph", canvas);
    Engine::RectTransform::Ensure(*graph)->Stretch();
    Engine::GameObject::Create("Lines", graph)->AddComponent<PLXLineRenderer>();
    manager = graph->AddComponent<GraphManager>().get();
    auto game = Engine::GameObject::Create("Logic Gates")->AddComponent<GameManager>();
    game->graphManager = std::static_pointer_cast<GraphManager>(manager->shared_from_this());
    for (int r = 0; r < rows; ++r) {
      float y = 20.0f + 25 * r;
      Gate* a = Add<ValueGate>(0, y, 0);
      static_cast<ValueGate*>(a)->value = r % 2 == 0;
      Gate* b = Add<ValueGate>(0, y + 10, 0);
      static_cast<ValueGate*>(b)->value = r % 3 == 0;
      // The second value is true just in the AND rows: row 0 gives true AND true, row 1 false OR
      // false, row 2 true XOR false, row 3 false AND true.
      Gate* two = r % 3 == 0 ? Add<ANDGate>(200, y, 2) : r % 3 == 1 ? Add<ORGate>(200, y, 2) : Add<XORGate>(200, y, 2);
      Gate* inverse = Add<NOTGate>(400, y, 1);
      Gate* end = Add<EndGate>(600, y, 1, false);
      Out(a)->ConnectTo(*In(two, 0));
      Out(b)->ConnectTo(*In(two, 1));
      Out(two)->ConnectTo(*In(inverse, 0));
      // The two-input gate's output feeds both the NOT and the end gate, so the NOT's own output
      // stays unwired.
      Out(two)->ConnectTo(*In(end, 0));
    }
    runtime.TickFrames(3);
  }

  // The node goes on first, then the ports, then the gate. The constructor wires gates before the
  // first tick, so the gate's node and its ports must be reachable as soon as this returns.
  template <typename G>
  Gate* Add(float x, float y, int inputs, bool output = true) {
    auto object = Engine::GameObject::Create("Gate", manager->OwnerRef());
    Engine::RectTransform::Ensure(*object)->SetAnchoredPosition({x, y});
    auto node = object->AddComponent<Node>();
    for (int i = 0; i < inputs; ++i) AddPort(*object, PolarityType::In);
    if (output) AddPort(*object, PolarityType::Out);
    ++gates;
    return object->AddComponent<G>().get();
  }
  static void AddPort(Engine::GameObject& node, PolarityType polarity) {
    auto object = Engine::GameObject::Create("Port", node.shared_from_this());
    Engine::RectTransform::Ensure(*object)->SetSizeDelta({10, 10});
    object->AddComponent<Port>()->SetPolarity(polarity);
  }
  // Relies on the output port being added last. An end gate has no output, so this would return
  // its input instead.
  static Port* Out(Gate* g) { return g->node->ports.back(); }
  static Port* In(Gate* g, int i) { return g->node->ports[static_cast<std::size_t>(i)]; }
};

// The world is built before the loop, so its set-up is not timed, and no frame is ticked between
// hook runs.
void HookRuns(benchmark::State& state, int rows) {
  GatesWorld world(rows);
  auto* kit = PLXSystemManager::Instance();
  for (auto _ : state) kit->RunUpdateHook();
  state.counters["gates"] = world.gates;
  state.counters["wires"] = static_cast<double>(world.manager->localConnections.size());
}

void BM_LogicGatesHookRun(benchmark::State& state) {
  HookRuns(state, 40);
  state.SetLabel("200 gates");
}
BENCHMARK(BM_LogicGatesHookRun)->Unit(benchmark::kMicrosecond);

void BM_ReferenceHookRunWithoutGates(benchmark::State& state) {
  // The rest of the scene stays the same, so the gap to the other benchmark is the cost of the
  // gates and wires.
  HookRuns(state, 0);
  state.SetLabel("reference: the hook with no gates");
}
BENCHMARK(BM_ReferenceHookRunWithoutGates)->Unit(benchmark::kMicrosecond);

}  // namespace
