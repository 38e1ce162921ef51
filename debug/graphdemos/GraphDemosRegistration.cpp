/*
 * Enters the component types from the five demonstration headers included here in the global
 * registry, through one function.
 */
#include "debug/graphdemos/GraphDemosRegistration.h"

#include "debug/graphdemos/DemoWires.h"
#include "debug/graphdemos/FoodChain.h"
#include "debug/graphdemos/LogicGates.h"
#include "debug/graphdemos/MultipleCharts.h"
#include "debug/graphdemos/SerializationSample.h"

namespace Halfday {

void RegisterGraphDemoComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<GraphDemos::DemoWires>();
  registry.Register<GraphDemos::SerializationSample::ConnectionColorManager>();
  registry.Register<GraphDemos::SerializationSample::CustomPortMatchRule>();
  registry.Register<GraphDemos::SerializationSample::SerializationManagerSample>();
  // Three classes called GameManager are registered in this function, told apart in C++ by their
  // namespaces; the food-chain one also carries the demonstration in its registered name.
  registry.Register<GraphDemos::MultipleCharts::GameManager>();
  registry.Register<GraphDemos::MultipleCharts::MultipleChartsManager>();
  registry.Register<GraphDemos::LogicGates::GameManager>();
  // The base Gate has no entry of its own; it serves as the type through which a node's gate is
  // looked up.
  registry.Register<GraphDemos::LogicGates::ANDGate>();
  registry.Register<GraphDemos::LogicGates::ORGate>();
  registry.Register<GraphDemos::LogicGates::XORGate>();
  registry.Register<GraphDemos::LogicGates::NOTGate>();
  registry.Register<GraphDemos::LogicGates::ValueGate>();
  registry.Register<GraphDemos::LogicGates::EndGate>();
  registry.Register<GraphDemos::LogicGates::PointGate>();
  registry.Register<GraphDemos::FoodChain::GameManager>();
}

}  // namespace Halfday
