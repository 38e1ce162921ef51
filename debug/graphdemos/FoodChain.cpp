/*
 * Listens for added connections while enabled and recolours those whose two node ids match an
 * entry of allowedConnections. Check takes the entries in order and stops at the first match; a
 * link that matches none keeps its colours.
 */
#include "debug/graphdemos/FoodChain.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

namespace Halfday::GraphDemos::FoodChain {

using namespace Halfday::Graph;

void GameManager::DescribeFields(Engine::FieldList<GameManager>& f) {
  f.Add("allowedConnections", &GameManager::allowedConnections);
}

void GameManager::OnEnable() {
  _listener = PLXSystemManager::PLXEvents().StartListening(PLXEventType::ConnectionAdded, [this](IElement* element) {
    if (auto* connection = dynamic_cast<Connection*>(element)) Check(*connection);
  });
}

void GameManager::OnDisable() { PLXSystemManager::PLXEvents().StopListening(PLXEventType::ConnectionAdded, _listener); }

void GameManager::Check(Connection& connection) const {
  if (!connection.port0 || !connection.port1 || !connection.port0->node || !connection.port1->node) return;
  const std::string& from = connection.port0->node->ID();
  const std::string& to = connection.port1->node->ID();
  for (const std::string& entry : allowedConnections) {
    auto hyphen = entry.find('-');
    if (hyphen == std::string::npos) continue;
    // The entry splits at its first hyphen: "Grass-Cow" gives Grass and Cow, compared exactly, so
    // a link from Cow to Grass does not match. An id that contains a hyphen can therefore not
    // stand on the left.
    if (entry.compare(0, hyphen, from) != 0 || entry.compare(hyphen + 1, std::string::npos, to) != 0) continue;
    connection.defaultColor = Correct;
    connection.line.color = Correct;
    connection.line.capEnd.color = Correct;
    return;
  }
}

}  // namespace Halfday::GraphDemos::FoodChain
