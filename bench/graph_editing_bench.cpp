// Touch editing on the story-sized chart (1,000 nodes, 2,000 lines; StoryGraphFixture.h), each
// node with an image so the UI raycast hits it:
//  - a press pick at a port: the UI raycast, the line distances and the ranking (target under
//    0.5 ms);
//  - a hover step between two nodes, after the frame's mesh stage as in play (target under
//    0.3 ms);
//  - one hook run of a 50-node group drag, their lines recomputed (target under 2 ms), and the
//    drag step alone: the run's hover pick walks the canvases afresh, as the nodes just moved;
//  - the release of a rectangle selection over a quarter of the visible chart (target under
//    2 ms).
#include "tests/flowchart/graph/StoryGraphFixture.h"

#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/PLXSystemManager.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace Halfday::Graph;
using Engine::Vector2;

struct EditableChart {
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 2400};
  Engine::UISystem ui{runtime, &renderer};
  Engine::Input::InputSystem input;
  Engine::Input::InputDevice* touch = nullptr;
  Engine::Input::InputDevice* keyboard = nullptr;
  GraphTest::StoryGraph chart;

  EditableChart() {
    renderer.SetRecording(false);
    input.AttachTo(runtime);
    touch = &input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
    keyboard = &input.AddDevice(Engine::Input::DeviceKind::Keyboard);
    Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    chart.Build();
    chart.canvas->AddComponent<Engine::GraphicRaycaster>();
    for (Port* port : chart.ins) port->node->Owner().AddComponent<Engine::Image>();
    chart.manager->touchEditing = true;
    chart.manager->SetEnabled(false);
    chart.manager->SetEnabled(true);
    runtime.TickFrames(3);
  }
  Node& NodeAt(int column, int row) {
    return *chart.ins[static_cast<std::size_t>(column * GraphTest::StoryGraph::Rows + row)]->node;
  }
  static Vector2 WorldOf(const Engine::Component& c) { return Engine::RectTransform::Of(c.Owner())->WorldPosition(); }
  void Touch(bool pressed, Vector2 at) {
    input.SetTouch(*touch, 0, pressed, at);
    input.Update();
  }
  void HookRun() { PLXSystemManager::Instance()->RunUpdateHook(); }
};

void BM_PressPick(benchmark::State& state) {
  EditableChart world;
  world.Touch(true, EditableChart::WorldOf(*world.chart.ins[11]));
  IElement* picked = nullptr;
  for (auto _ : state) {
    picked = world.chart.manager->pointer.GetElementCloserToPointer();
    benchmark::DoNotOptimize(picked);
  }
  if (picked != world.chart.ins[11]) state.SkipWithError("the port was not picked first");
  state.SetLabel("a port over its node and lines; target under 0.5 ms");
}
BENCHMARK(BM_PressPick)->Unit(benchmark::kMillisecond);

void BM_HoverStep(benchmark::State& state) {
  EditableChart world;
  const Vector2 first = EditableChart::WorldOf(world.NodeAt(1, 1)) + Vector2{0, 20};
  const Vector2 second = EditableChart::WorldOf(world.NodeAt(2, 2)) + Vector2{0, 20};
  auto& mouse = world.input.AddDevice(Engine::Input::DeviceKind::Mouse);
  bool flip = false;
  for (auto _ : state) {
    world.input.SetVector(mouse, "position", (flip = !flip) ? first : second);
    world.input.Update();
    // The frame's mesh stage walks the changed outlines before the next hook run.
    world.ui.RunLayout();
    world.ui.RunMeshes();
    auto begin = std::chrono::steady_clock::now();
    world.chart.manager->pointer.OnPointerHover();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  if (!dynamic_cast<Node*>(PLXSystemManager::HoverElement())) state.SkipWithError("no node hovered");
  state.SetLabel("between two nodes; target under 0.3 ms");
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMillisecond)->UseManualTime();

// Fifty nodes selected and pressed, the aux key keeping the selection on the press; where the
// press landed.
Vector2 PressOnFiftySelected(EditableChart& world) {
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < GraphTest::StoryGraph::Rows; ++row) world.NodeAt(column, row).Select();
  world.input.SetButton(*world.keyboard, "leftShift", true);
  const Vector2 start = EditableChart::WorldOf(world.NodeAt(0, 0)) + Vector2{0, 20};
  world.Touch(true, start);
  world.HookRun();
  return start;
}

void BM_GroupDragHookRun(benchmark::State& state) {
  EditableChart world;
  const Vector2 start = PressOnFiftySelected(world);
  float dx = 0;
  for (auto _ : state) {
    dx += 1;
    world.Touch(true, start + Vector2{dx, 0});
    world.HookRun();
  }
  if (PLXSystemManager::SelectedElements().size() != 50) state.SkipWithError("the selection was not kept");
  state.SetLabel("50 selected nodes and their lines per hook run; target under 2 ms");
}
BENCHMARK(BM_GroupDragHookRun)->Unit(benchmark::kMillisecond);

// The drag step alone (nodes and lines), without the hover pick the same hook run makes.
void BM_GroupDragStep(benchmark::State& state) {
  EditableChart world;
  const Vector2 start = PressOnFiftySelected(world);
  float dx = 0;
  for (auto _ : state) {
    dx += 1;
    world.Touch(true, start + Vector2{dx, 0});
    world.chart.manager->pointer.OnDrag();
  }
  state.SetLabel("50 selected nodes and their lines, the drag alone");
}
BENCHMARK(BM_GroupDragStep)->Unit(benchmark::kMillisecond);

void BM_RectangleRelease(benchmark::State& state) {
  EditableChart world;
  auto& selection = world.chart.manager->dragSelection;
  const Vector2 from{20, 2380}, to{560, 1200};
  std::size_t selected = 0;
  for (auto _ : state) {
    world.Touch(true, from);
    selection.OnPointerDown(nullptr);
    world.Touch(true, to);
    selection.OnDrag(nullptr);
    auto begin = std::chrono::steady_clock::now();
    selection.OnPointerUp(nullptr);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    selected = PLXSystemManager::SelectedElements().size();
    for (auto* element : std::vector(PLXSystemManager::SelectedElements())) element->Unselect();
  }
  state.counters["selected"] = static_cast<double>(selected);
  state.SetLabel("over 1,000 nodes and 2,000 lines; target under 2 ms");
}
BENCHMARK(BM_RectangleRelease)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
