#pragma once
// The food-chain demonstration: a link turns green when it runs in a listed direction, "A-B"
// meaning from a node with id A (the connection's first port) to one with id B.
#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <vector>

namespace Halfday::Graph {
class Connection;
}

namespace Halfday::GraphDemos::FoodChain {

class GameManager : public Engine::Component {
  HALFDAY_COMPONENT(GameManager, "Halfday.GraphDemos.FoodChainGameManager")

 public:
  static void DescribeFields(Engine::FieldList<GameManager>& f);
  static constexpr Engine::Color Correct{0.48f, 0.75f, 0.44f, 1};

  std::vector<std::string> allowedConnections;

  // Colours the connection when its direction is listed.
  void Check(Graph::Connection& connection) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _listener = 0;
};

}  // namespace Halfday::GraphDemos::FoodChain
