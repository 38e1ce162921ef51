/*
 * Shows one chart out of several, by camera travel in one component and by activation in the
 * other. GotoChart turns requests down while a move runs, enables the chosen graph alone and
 * passes a target position to the Move coroutine. Move shifts the camera a little each frame and
 * at its end clears _moving, which lets the next request in. OpenAt checks the index and leaves
 * the switching to OpenChart.
 */
#include "debug/graphdemos/MultipleCharts.h"

#include "flowchart/graph/GraphManager.h"

#include "engine/kernel/Runtime.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace Halfday::GraphDemos::MultipleCharts {

using Halfday::Graph::GraphManager;

void GameManager::DescribeFields(Engine::FieldList<GameManager>& f) {
  f.Add("_camera", &GameManager::_camera);
  f.Add("_graphs", &GameManager::_graphs);
  f.Add("_duration", &GameManager::_duration);
  f.AddOperation("GotoChart0", &GameManager::GotoChart0);
  f.AddOperation("GotoChart1", &GameManager::GotoChart1);
  f.AddOperation("GotoChart2", &GameManager::GotoChart2);
}

void GameManager::GotoChart(int index) {
  if (_moving || index < 0 || static_cast<std::size_t>(index) >= _graphs.size() || !_camera) return;
  for (std::size_t i = 0; i < _graphs.size(); ++i)
    if (_graphs[i]) _graphs[i]->SetEnabled(i == static_cast<std::size_t>(index));
  Engine::Vector3 target = _graphs[static_cast<std::size_t>(index)]->Owner().Position();
  // Backs off along z alone: a graph at z = 0 puts the camera at z = -50, level with it in x and
  // y.
  target.z -= Distance;
  // Set before the routine starts, so a second press cannot start a rival move.
  _moving = true;
  StartRoutine(Move(index, target));
}

Engine::Routine GameManager::Move(int index, Engine::Vector3 target) {
  // Custom pointer images stay hidden during the travel; afterwards the chosen graph's image alone
  // comes back, with its default icon.
  for (auto& graph : _graphs)
    if (graph && graph->pointer.customImage) graph->pointer.customImage->SetEnabled(false);
  Engine::Vector3 start = _camera->Owner().Position();
  double elapsed = 0;
  // A move of no time lands at once.
  while (elapsed < _duration) {
    co_await Engine::WaitNextFrame{};
    elapsed += Engine::Runtime::Current().Time().DeltaTime;
    // Linear in time: with _duration 2 and 0.5 seconds elapsed, t is 0.25. The clamp stops a long
    // last frame from overshooting.
    float t = _duration > 0 ? std::clamp(static_cast<float>(elapsed / _duration), 0.0f, 1.0f) : 1.0f;
    _camera->Owner().SetPosition(start + (target - start) * t);
  }
  _camera->Owner().SetPosition(target);
  auto& chosen = _graphs[static_cast<std::size_t>(index)];
  if (chosen && chosen->pointer.customImage) {
    chosen->pointer.customImage->SetEnabled(true);
    chosen->pointer.customImage->SetSprite(chosen->pointer.iconDefault);
  }
  _moving = false;
}

void MultipleChartsManager::DescribeFields(Engine::FieldList<MultipleChartsManager>& f) {
  f.Add("chartsList", &MultipleChartsManager::chartsList);
  f.AddOperation("OpenChart0", &MultipleChartsManager::OpenChart0);
  f.AddOperation("OpenChart1", &MultipleChartsManager::OpenChart1);
  f.AddOperation("OpenChart2", &MultipleChartsManager::OpenChart2);
}

void MultipleChartsManager::OpenChart(const Engine::Ref<Engine::GameObject>& chart) {
  // Hiding comes first, so a null chart leaves the whole list hidden.
  for (auto& object : chartsList)
    if (object) object->SetActive(false);
  if (chart) chart->SetActive(true);
}

void MultipleChartsManager::OpenAt(std::size_t index) {
  if (index < chartsList.size()) OpenChart(chartsList[index]);
}

}  // namespace Halfday::GraphDemos::MultipleCharts
