#pragma once
// The multiple-charts demonstration: several world-space graphs before one camera. A button
// makes one graph the editable one and moves the camera before it over a set time; presses
// during a move are ignored.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Routine.h"

#include <vector>

namespace Engine {
class Camera;
}

namespace Halfday::Graph {
class GraphManager;
}

namespace Halfday::GraphDemos::MultipleCharts {

class GameManager : public Engine::Component {
  HALFDAY_COMPONENT(GameManager, "Halfday.GraphDemos.MultipleChartsGameManager")

 public:
  static void DescribeFields(Engine::FieldList<GameManager>& f);
  static constexpr float Distance = 50;  // the camera stops this far before a graph

  Engine::Ref<Engine::Camera> _camera;
  std::vector<Engine::Ref<Graph::GraphManager>> _graphs;
  float _duration = 1;
  bool _moving = false;

  // Enables the graph at the index, disables the others and moves the camera before it.
  void GotoChart(int index);

 private:
  Engine::Routine Move(int index, Engine::Vector3 target);
  void GotoChart0() { GotoChart(0); }
  void GotoChart1() { GotoChart(1); }
  void GotoChart2() { GotoChart(2); }
};

// Shows one object of a list at a time.
class MultipleChartsManager : public Engine::Component {
  HALFDAY_COMPONENT(MultipleChartsManager, "Halfday.GraphDemos.MultipleChartsManager")

 public:
  static void DescribeFields(Engine::FieldList<MultipleChartsManager>& f);
  std::vector<Engine::Ref<Engine::GameObject>> chartsList;

  void OpenChart(const Engine::Ref<Engine::GameObject>& chart);

 private:
  void OpenChart0() { OpenAt(0); }
  void OpenChart1() { OpenAt(1); }
  void OpenChart2() { OpenAt(2); }
  void OpenAt(std::size_t index);
};

}  // namespace Halfday::GraphDemos::MultipleCharts
