// Graph JSON: round trips through the templates, selections, fresh SIDs, a file loaded twice,
// and bad texts refused whole.
#include "GraphJsonFixture.h"

#include "flowchart/graph/ConnectionLabel.h"
#include "flowchart/graph/ElementSerializers.h"
#include "flowchart/graph/GraphJson.h"
#include "flowchart/graph/GraphSerializer.h"
#include "flowchart/graph/SerializationEvents.h"

#include "tests/support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>

namespace GraphTest {
namespace {

using Json = nlohmann::ordered_json;

// Writes graphs as JSON, rebuilds them from templates and checks that a refused text leaves the
// scene as it was. BuildGraph makes four gates and four connections, ToJSON gives the text,
// RemoveGraph empties the scene and FromJSONInstantiate brings the graph back. The counter of
// raised events is shared by the tests: building a graph raises it too, so a test sets it to zero
// after BuildGraph and before the call it measures. Connections are found again through SIDs, so
// many checks follow which SID a record names.
class GraphJson : public GraphJsonFixture {
 protected:
  // In build order, so gates[i] is node "G" + i. The pointers inside do not own the nodes, so the
  // list is cleared when the nodes are removed.
  std::vector<GateParts> gates;
  int raised = 0;  // every deserialization event and every hub addition

  // What StartListening returned, needed by StopListening: index 0 for added nodes, index 1 for
  // added connections.
  int hubListeners[2] = {0, 0};

  void SetUp() override {
    MakeGraph();
    MakeTemplates();
    // Takes its argument as auto&, so one lambda fits four events that pass different types.
    auto count = [this](auto&) { ++raised; };
    SerializationEvents::OnNodeDeserialize().Add(count);
    SerializationEvents::OnPortDeserialize().Add(count);
    SerializationEvents::OnConnectionDeserialize().Add(count);
    SerializationEvents::OnGraphDeserialize().Add(count);
    hubListeners[0] = PLXSystemManager::PLXEvents().StartListening(PLXEventType::NodeAdded, [this](IElement*) { ++raised; });
    hubListeners[1] =
        PLXSystemManager::PLXEvents().StartListening(PLXEventType::ConnectionAdded, [this](IElement*) { ++raised; });
  }
  // The hub can outlive this runtime (a kit state made again during its teardown is found by the
  // next runtime at the same address), so the fixture's listeners leave with it.
  void TearDown() override {
    PLXSystemManager::PLXEvents().StopListening(PLXEventType::NodeAdded, hubListeners[0]);
    PLXSystemManager::PLXEvents().StopListening(PLXEventType::ConnectionAdded, hubListeners[1]);
  }

  // Four gates with every polarity, and connections with every curve style, line style, cap
  // shape and an animation; values that only read back exactly when written shortest.
  void BuildGraph() {
    // Gates stand 400 apart and each 37 lower than the last: (200, 300), (600, 337), (1000, 374),
    // (1400, 411).
    for (int i = 0; i < 4; ++i) gates.push_back(AddGate("G" + std::to_string(i), {200.0f + 400 * i, 300.0f + 37 * i}));
    gates[1].node->defaultColor = {0.1f, 1.0f / 3, 1e-7f, 0.7f};
    // Port limits, hover colours and the click switch differ between gates, so a field that is
    // dropped or mixed up on the way changes the second text.
    gates[2].in->maxConnections = 3;
    gates[2].out->iconColorHover = {0.123456789f, 0.5f, 0.25f, 1};
    gates[3].node->SetDisableClick(true);
    struct Look {
      CurveStyle curve;
      LineStyleType style;
      ShapeType cap;
      bool animated;
    };
    // Row i styles the connection between the ports in row i of ends, so both tables need the same
    // length as the loop.
    const Look looks[] = {{CurveStyle::Spline, LineStyleType::Solid, ShapeType::Square, false},
                          {CurveStyle::Z_Shape, LineStyleType::Dashed, ShapeType::Circle, true},
                          {CurveStyle::Soft_Z_Shape, LineStyleType::Dotted, ShapeType::Triangle, false},
                          {CurveStyle::Line, LineStyleType::Solid, ShapeType::Diamond, true}};
    // The first three join an out port to the next gate's in port; the last joins two ports of
    // polarity All, so that kind is written and rebuilt too.
    Port* ends[][2] = {{gates[0].out, gates[1].in},
                       {gates[1].out, gates[2].in},
                       {gates[2].out, gates[3].in},
                       {gates[0].any, gates[3].any}};
    for (int i = 0; i < 4; ++i) {
      // A fresh copy on each pass keeps one connection's settings out of the next one and out of
      // the manager's template.
      Connection look = manager->newConnectionTemplate;
      look.curveStyle = looks[i].curve;
      look.line.lineStyle = looks[i].style;
      look.line.capEnd.active = true;
      look.line.capEnd.shape = looks[i].cap;
      look.line.capEnd.size = 7.3f;
      look.line.animation.isActive = looks[i].animated;
      look.line.startWidth = 2.2f;
      look.defaultColor = {0.3f, 0.6f, 0.9f, 1};
      ends[i][0]->ConnectTo(*ends[i][1], look);
    }
  }

  void RemoveGraph() {
    // Removing a node takes its connections along, so they need no loop of their own.
    for (auto& g : gates) g.node->Remove();
    gates.clear();
    Frames();
  }

  // Both counts come from the system-wide lists, so they would also show an element that was made
  // but not added to this manager.
  std::size_t NodeCount() const { return PLXSystemManager::Nodes().size(); }
  std::size_t ConnectionCount() const { return PLXSystemManager::Connections().size(); }
};

TEST_F(GraphJson, AGraphRebuiltIntoAnEmptyGraphWritesTheSameText) {
  BuildGraph();
  Frames();
  std::string first = GraphSerializer::ToJSON(*manager);
  // Compact, keys in declaration order, colours as r, g, b, a.
  EXPECT_EQ(first.find('\n'), std::string::npos);
  // With position 0, rfind can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(first.rfind("{\"serializableNodes\":[{\"serializableRectTransform\":{\"position\":{\"x\":", 0), 0u);
  // Floats are written with the fewest digits that read back to the same float: a third is
  // 0.33333334 and not the longer digits of its double value.
  EXPECT_NE(first.find("\"defaultColor\":{\"r\":0.1,\"g\":0.33333334,\"b\":1e-07,\"a\":0.7}"), std::string::npos);
  // The old graph has to be gone first, otherwise the counts below would include it.
  RemoveGraph();
  ASSERT_EQ(NodeCount(), 0u);
  ASSERT_EQ(ConnectionCount(), 0u);

  std::string error;
  ASSERT_TRUE(GraphSerializer::FromJSONInstantiate(*manager, first, manager->Owner(), templates, "graph.txt", &error))
      << error;
  Frames();
  EXPECT_EQ(NodeCount(), 4u);
  ASSERT_EQ(ConnectionCount(), 4u);
  ASSERT_EQ(manager->localConnections.size(), 4u);
  std::string second = GraphSerializer::ToJSON(*manager);
  // Each write makes new SIDs, so the raw texts differ. After numbering by first appearance, a
  // connection that named another port would still show up as a different number.
  EXPECT_EQ(NormaliseIds(second), NormaliseIds(first));
  // Every connection joins the same ports of the same nodes as before.
  const char* expected[][2] = {{"G0 Out", "G1 In"}, {"G1 Out", "G2 In"}, {"G2 Out", "G3 In"}, {"G0 Any", "G3 Any"}};
  // Names a port by its node's place in localNodes, which follows the order in the text and
  // therefore the build order.
  auto name = [this](Port* port) {
    auto& nodes = manager->localNodes;
    auto at = std::find(nodes.begin(), nodes.end(), port->node) - nodes.begin();
    return "G" + std::to_string(at) + " " + port->ID();
  };
  for (int i = 0; i < 4; ++i) {
    auto& c = manager->localConnections[static_cast<std::size_t>(i)];
    EXPECT_EQ(name(c->port0.get()), expected[i][0]);
    EXPECT_EQ(name(c->port1.get()), expected[i][1]);
  }
}

TEST_F(GraphJson, ASelectionWritesOnlyConnectionsBetweenItsNodes) {
  BuildGraph();
  auto joined = PLXSystemManager::ConnectionsOf(*gates[0].out);
  ASSERT_EQ(joined.size(), 1u);
  Json one = Json::parse(GraphSerializer::ToJSON(std::vector<ISelectable*>{gates[0].node, joined[0].get()}));
  ASSERT_EQ(one["serializableNodes"].size(), 1u);
  EXPECT_EQ(one["serializableNodes"][0]["serializablePorts"].size(), 3u);
  // The connection is in the selection but its far end, gate 1, is not, so it is left out.
  EXPECT_EQ(one["serializableConnections"].size(), 0u);
  Json both = Json::parse(GraphSerializer::ToJSON(
      std::vector<IGraphElement*>{joined[0].get(), gates[1].node, gates[0].node, gates[2].node}));
  EXPECT_EQ(both["serializableNodes"].size(), 3u);
  // Gates 1 and 2 are both selected and joined, yet their connection is not in the list, so it is
  // not written: a connection needs to be selected and to have both nodes there. The mixed order
  // of the list does not matter.
  EXPECT_EQ(both["serializableConnections"].size(), 1u);
}

TEST_F(GraphJson, EachWriteHasFreshSidsThatItsConnectionsName) {
  BuildGraph();
  // Kept across both writes, while the set of port SIDs starts empty for each one.
  std::set<std::string> all;
  for (int write = 0; write < 2; ++write) {
    Json text = Json::parse(GraphSerializer::ToJSON(*manager));
    std::set<std::string> ports;
    for (auto& node : text["serializableNodes"]) {
      // insert reports false for a value already present, so this fails on a SID repeated within a
      // write or between the two.
      EXPECT_TRUE(all.insert(node["sID"]).second);
      for (auto& port : node["serializablePorts"]) {
        EXPECT_TRUE(all.insert(port["sID"]).second);
        EXPECT_EQ(port["nodeSID"], node["sID"]);
        ports.insert(port["sID"]);
      }
    }
    ASSERT_EQ(text["serializableConnections"].size(), 4u);
    for (auto& c : text["serializableConnections"]) {
      // The ends must be among the port SIDs of this same write, or a reader could not join them.
      EXPECT_TRUE(ports.contains(c["port0SID"]));
      EXPECT_TRUE(ports.contains(c["port1SID"]));
    }
  }
  // The live nodes keep their own SIDs, which do not appear in the text.
  for (auto& g : gates) EXPECT_FALSE(all.contains(g.node->SID()));
}

// Two loads of one file hold two sets of equal SIDs: each load's connections join its own
// ports, and a save keeps them apart.
TEST_F(GraphJson, AFileLoadedTwiceSavesWithoutCrossedWires) {
  BuildGraph();
  std::string text = GraphSerializer::ToJSON(*manager);
  RemoveGraph();
  for (int load = 0; load < 2; ++load)
    ASSERT_TRUE(GraphSerializer::FromJSONInstantiate(*manager, text, manager->Owner(), templates, "graph.txt"));
  Frames();
  ASSERT_EQ(manager->localNodes.size(), 8u);
  ASSERT_EQ(manager->localConnections.size(), 8u);
  // Nodes are listed in load order, four to a load: places 0 to 3 give 0 and places 4 to 7 give 1.
  auto load = [this](Node* node) {
    auto& nodes = manager->localNodes;
    return (std::find(nodes.begin(), nodes.end(), node) - nodes.begin()) / 4;
  };
  // The second load meets ports in the scene with the very SIDs it is reading, so it must look
  // among its own new ports first; otherwise its connections would end at the first load's gates.
  for (auto& c : manager->localConnections) EXPECT_EQ(load(c->port0->node), load(c->port1->node));

  Json saved = Json::parse(GraphSerializer::ToJSON(*manager));
  std::map<std::string, std::size_t> nodeOfPort;
  // If the save repeated the equal SIDs, the second load's nodes would overwrite the first's
  // entries here, and the count per load would come out as 0 and 8 instead of 4 and 4.
  for (std::size_t i = 0; i < saved["serializableNodes"].size(); ++i)
    for (auto& port : saved["serializableNodes"][i]["serializablePorts"]) nodeOfPort[port["sID"]] = i;
  ASSERT_EQ(saved["serializableConnections"].size(), 8u);
  int perLoad[2] = {0, 0};
  for (auto& c : saved["serializableConnections"]) {
    // at throws on a SID that no written port has, so a dangling end fails the test.
    std::size_t from = nodeOfPort.at(c["port0SID"]), to = nodeOfPort.at(c["port1SID"]);
    EXPECT_EQ(from / 4, to / 4) << c.dump();
    ++perLoad[from / 4];
  }
  EXPECT_EQ(perLoad[0], 4);
  EXPECT_EQ(perLoad[1], 4);
}

TEST_F(GraphJson, ABadTextIsRefusedWholeNamingTheFileAndTheElement) {
  BuildGraph();
  const std::string good = GraphSerializer::ToJSON(*manager);
  // Parses the good text anew for every case, so each bad text differs from it by one edit.
  auto edited = [&good](auto&& edit) {
    Json document = Json::parse(good);
    edit(document);
    return document.dump();
  };
  struct Case {
    std::string name, text, error;
  };
  // Many edits sit late in the text, such as the last node or the third connection, so a reader
  // that built while it checked would leave earlier nodes behind. The "20 MiB" text is valid JSON
  // with spaces after it, so its size is the one reason to refuse it. The expected texts are parts
  // of the message, and most begin with the file name to show that it is passed on.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "Saves/bad.txt: not valid JSON"},
      {"not an object", "[1, 2]", "Saves/bad.txt: expected an object"},
      {"wrong type", edited([](Json& d) { d["serializableNodes"][2]["serializablePorts"][0]["maxConnections"] = "3"; }),
       "Saves/bad.txt: serializableNodes[2].serializablePorts[0].maxConnections: expected an integer"},
      {"colour as a list", edited([](Json& d) { d["serializableConnections"][1]["line"]["color"] = Json::array(); }),
       "serializableConnections[1].line.color: expected an object"},
      {"unknown node template", edited([](Json& d) { d["serializableNodes"][3]["id"] = "Nope"; }),
       "Saves/bad.txt: serializableNodes[3]: no node template \"Nope\""},
      {"unknown port template",
       edited([](Json& d) { d["serializableNodes"][3]["serializablePorts"][1]["id"] = "In"; }),
       "Saves/bad.txt: serializableNodes[3].serializablePorts[1]: no port template \"In\" for polarity _out"},
      {"dangling SID", edited([](Json& d) { d["serializableConnections"][2]["port1SID"] = "gone"; }),
       "Saves/bad.txt: serializableConnections[2].port1SID: no port \"gone\" in the text or the scene"},
      {"polarity 7", edited([](Json& d) { d["serializableNodes"][1]["serializablePorts"][0]["polarity"] = 7; }),
       "Saves/bad.txt: serializableNodes[1].serializablePorts[0].polarity: 7 is out of range (0 to 2)"},
      {"curve style 4", edited([](Json& d) { d["serializableConnections"][0]["curveStyle"] = 4; }),
       "serializableConnections[0].curveStyle: 4 is out of range (0 to 3)"},
      {"cap shape -1", edited([](Json& d) { d["serializableConnections"][3]["line"]["capEnd"]["shape"] = -1; }),
       "serializableConnections[3].line.capEnd.shape: -1 is out of range (0 to 3)"},
      {"float overflow", edited([](Json& d) { d["serializableNodes"][0]["defaultColor"]["r"] = 1e300; }),
       "serializableNodes[0].defaultColor.r: expected a number that fits a float"},
      {"20 MiB", good + std::string(20u << 20, ' '), "more than the 16 MiB a graph text may hold"},
  };
  const std::size_t nodes = NodeCount(), connections = ConnectionCount();
  // Building the graph has already raised events, so the count starts again here.
  raised = 0;
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    std::string error;
    EXPECT_FALSE(GraphSerializer::FromJSONInstantiate(*manager, c.text, manager->Owner(), templates, "Saves/bad.txt",
                                                       &error))
        << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // The caller's error string and the log must carry the same message.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.error)) << c.name;
    if (c.name.find("template") != std::string::npos) {
      EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No template available")) << c.name;
    }
    // A frame runs before counting, so that anything made or destroyed late would show in the
    // lists.
    Frames();
    EXPECT_EQ(NodeCount(), nodes) << c.name;
    EXPECT_EQ(ConnectionCount(), connections) << c.name;
    EXPECT_EQ(raised, 0) << c.name;
    // Counting children also finds an object that was created under the graph but did not join the
    // lists.
    EXPECT_EQ(manager->Owner().Children().size(), 5u) << c.name;  // the line renderer and the four gates
  }
}

TEST_F(GraphJson, WithoutTemplatesNothingIsMade) {
  BuildGraph();
  std::string text = GraphSerializer::ToJSON(*manager);
  TestSupport::LogCapture log;
  raised = 0;
  // Null templates are a refusal and not a crash: the first node already finds no template, and
  // the four nodes counted below are the original ones.
  EXPECT_FALSE(GraphSerializer::FromJSONInstantiate(*manager, text, manager->Owner(), nullptr, "graph.txt"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No template available"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "graph.txt: serializableNodes[0]: no node template \"Gate\""));
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(NodeCount(), 4u);
}

TEST_F(GraphJson, ANodeWhosePortTemplateIsMissingIsNotMade) {
  BuildGraph();
  // Gate 0 has an "Any" port, the third in its record, and its set of templates is now empty. The
  // node and its first two ports could be made, but the whole node is refused.
  templates->portAllTemplates.templates.clear();
  std::string text = NodeSerializer::ToJSON(*gates[0].node, true, true);
  TestSupport::LogCapture log;
  raised = 0;
  EXPECT_EQ(NodeSerializer::FromJSONInstantiate(text, manager->Owner(), templates, "node.txt"), nullptr);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No template available"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                           "node.txt: node.serializablePorts[2]: no port template \"Any\" for polarity _all"));
  Frames();
  EXPECT_EQ(NodeCount(), 4u);
  EXPECT_EQ(raised, 0);
  // With the default template of the set, the same text makes a node with all three ports.
  templates->portAllTemplates.defaultTemplate = PortTemplate("Fallback", PolarityType::All);
  Node* node = NodeSerializer::FromJSONInstantiate(text, manager->Owner(), templates, "node.txt");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->ports.size(), 3u);
  EXPECT_EQ(node->ports[2]->ID(), "Any");
  EXPECT_EQ(raised, 2);  // NodeAdded and OnNodeDeserialize
}

TEST_F(GraphJson, ApplyingToAnExistingElementChecksTheWholeTextFirst) {
  BuildGraph();
  Node& node = *gates[1].node;
  Json record = Json::parse(NodeSerializer::ToJSON(node, false, false));
  record["id"] = "Renamed";
  record["outlineHoverColor"]["a"] = "opaque";  // after the id: the id must not be applied
  std::string error;
  EXPECT_FALSE(NodeSerializer::FromJSON(node, record.dump(), "node.txt", &error));
  EXPECT_EQ(error, "node.txt: outlineHoverColor.a: expected a number");
  // The new id was valid and came before the faulty colour, so an unchanged id shows that the text
  // is checked to its end before a field is set.
  EXPECT_EQ(node.ID(), "Gate");
  record["outlineHoverColor"]["a"] = 0.5;
  EXPECT_TRUE(NodeSerializer::FromJSON(node, record.dump(), "node.txt"));
  EXPECT_EQ(node.ID(), "Renamed");
  // 0.5 is exact in binary, so a plain comparison is enough.
  EXPECT_EQ(node.outlineHoverColor.a, 0.5f);

  Port& port = *gates[1].in;
  Json portRecord = Json::parse(PortSerializer::ToJSON(port));
  EXPECT_NE(portRecord["sID"], port.SID());  // a port is written with fresh SIDs
  portRecord["maxConnections"] = 2;
  portRecord["polarity"] = 3;
  // The polarity 3 is outside 0 to 2, which also holds back the valid maxConnections: it stays 0.
  EXPECT_FALSE(PortSerializer::FromJSON(port, portRecord.dump(), "port.txt"));
  EXPECT_EQ(port.maxConnections, 0);
  EXPECT_EQ(port.Polarity(), PolarityType::In);
}

TEST_F(GraphJson, AConnectionIsRetargetedOnlyWhenBothPortsAreInTheScene) {
  BuildGraph();
  auto connection = PLXSystemManager::ConnectionsOf(*gates[0].out)[0];
  Json record = Json::parse(ConnectionSerializer::ToJSON(*connection));
  EXPECT_EQ(record["sID"], connection->SID());  // a connection is written with its own SIDs
  // Since the record names the live ports by their own SIDs, it can be applied to the scene as it
  // stands.
  EXPECT_EQ(record["port0SID"], gates[0].out->SID());
  raised = 0;

  record["port1SID"] = "not-here";
  std::string error;
  EXPECT_FALSE(ConnectionSerializer::FromJSON(*connection, record.dump(), manager, false, "c.txt", &error));
  EXPECT_EQ(error, "c.txt: connection.port1SID: no port \"not-here\" in the scene");
  // The failed call must leave the old end in place and raise nothing, although port0 was found.
  EXPECT_EQ(connection->port1.get(), gates[1].in);
  EXPECT_EQ(raised, 0);

  record["port1SID"] = gates[2].in->SID();
  // 3 is the last curve style, Line; it is applied together with the new end.
  record["curveStyle"] = 3;
  ASSERT_TRUE(ConnectionSerializer::FromJSON(*connection, record.dump(), manager, false, "c.txt"));
  EXPECT_EQ(connection->port1.get(), gates[2].in);
  EXPECT_EQ(connection->curveStyle, CurveStyle::Line);
  // The port index follows the new ends.
  EXPECT_TRUE(PLXSystemManager::ConnectionsOf(*gates[1].in).empty());
  // Gate 2's in port now has two: the connection from gate 1 that it had from the start and the
  // one just moved here.
  EXPECT_EQ(PLXSystemManager::ConnectionsOf(*gates[2].in).size(), 2u);
  EXPECT_EQ(ConnectionCount(), 4u);

  // By instance identifier, a new connection between the scene's ports.
  Json byId = Json::parse(ConnectionSerializer::ToJSON(*connection));
  // The record's port1SID still names gate 2's port. With the instance flag set, the identifier
  // decides, so the new connection ends at gate 3.
  byId["port1InstanceID"] = gates[3].in->Owner().InstanceId();
  auto made = ConnectionSerializer::FromJSONInstantiate(byId.dump(), manager, true, false, "c.txt");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->port1.get(), gates[3].in);
  // Retargeting kept the number at 4; this call makes a fifth.
  EXPECT_EQ(ConnectionCount(), 5u);
}

TEST_F(GraphJson, LabelsComeBackOnlyWhereTheCallerAsks) {
  BuildGraph();
  auto labelled = PLXSystemManager::ConnectionsOf(*gates[0].out)[0];
  labelled->SetLabel("Yes");
  Json graph = Json::parse(GraphSerializer::ToJSON(*manager));
  EXPECT_EQ(graph["serializableConnections"][0]["label"], "Yes");
  EXPECT_EQ(graph["serializableConnections"][1]["label"], "");
  // Written while the connection still exists; RemoveGraph then takes it away together with its
  // ports.
  std::string one = ConnectionSerializer::ToJSON(*labelled);
  RemoveGraph();
  ASSERT_TRUE(GraphSerializer::FromJSONInstantiate(*manager, graph.dump(), manager->Owner(), templates, "graph.txt"));
  // The graph text holds "Yes", but loading a whole graph does not bring labels back.
  for (auto& c : PLXSystemManager::Connections()) EXPECT_EQ(c->label, nullptr);
  // One connection on its own, between the rebuilt ports that carry the written SIDs.
  Json record = Json::parse(one);
  // The single record names ports that were removed. The rebuilt ports took their SIDs from the
  // graph text, so the ends are replaced by those of its second connection, gate 1 to gate 2.
  record["port0SID"] = graph["serializableConnections"][1]["port0SID"];
  record["port1SID"] = graph["serializableConnections"][1]["port1SID"];
  // The last flag asks for the label: false here leaves it null, and true in the next call
  // restores "Yes" from the same record.
  auto plain = ConnectionSerializer::FromJSONInstantiate(record.dump(), manager, false, false, "c.txt");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->label, nullptr);
  auto withLabel = ConnectionSerializer::FromJSONInstantiate(record.dump(), manager, false, true, "c.txt");
  ASSERT_NE(withLabel, nullptr);
  ASSERT_NE(withLabel->label, nullptr);
  EXPECT_EQ(withLabel->label->text(), "Yes");
}

TEST_F(GraphJson, ListenersMayChangeRecordsBeforeTheyAreWritten) {
  BuildGraph();
  // The listener gets the record by reference and before the text is made, so cutting it to one
  // node changes what is written.
  SerializationEvents::OnGraphSerialize().Add([](SerializableGraph& g) { g.serializableNodes.resize(1); });
  SerializationEvents::OnNodeSerialize().Add([](SerializableNode& n) { n.id = "Seen"; });
  Json graph = Json::parse(GraphSerializer::ToJSON(*manager));
  EXPECT_EQ(graph["serializableNodes"].size(), 1u);
  EXPECT_EQ(graph["serializableNodes"][0]["id"], "Gate");  // records inside a graph raise nothing
  // A node written on its own does raise the event, so the listener's id reaches the text.
  EXPECT_EQ(Json::parse(NodeSerializer::ToJSON(*gates[0].node, false, false))["id"], "Seen");
}

TEST_F(GraphJson, TemplatesAreGeneratedOncePerRequestAndOncePerId) {
  BuildGraph();
  auto fresh = Engine::GameObject::Create("Generated")->AddComponent<DeserializationTemplates>();
  fresh->graphManager = std::static_pointer_cast<GraphManager>(manager->shared_from_this());
  fresh->generateTemplate = true;
  // Set twice before a frame runs, the flag still stands for one request; the frame carries it out
  // and clears it.
  fresh->generateTemplate = true;
  Frames();
  EXPECT_FALSE(fresh->generateTemplate);
  // The four gates share the id "Gate", so they give one node template, and their ports give one
  // for each id.
  ASSERT_EQ(fresh->nodeTemplates.templates.size(), 1u);
  EXPECT_EQ(fresh->portInTemplates.templates.size(), 1u);
  EXPECT_EQ(fresh->portOutTemplates.templates.size(), 1u);
  EXPECT_EQ(fresh->portAllTemplates.templates.size(), 1u);
  // A second run over the same graph finds every id already present and adds nothing.
  fresh->GenerateTemplatesFromGraphManager(*manager);
  EXPECT_EQ(fresh->nodeTemplates.templates.size(), 1u);
  EXPECT_EQ(NodeCount(), 4u);  // the copies never join the lists
  // The node copy has no ports left, so a rebuild from these templates has the record's ports.
  std::string text = GraphSerializer::ToJSON(*manager);
  // Loaded beside the graph that is still there, so nodes and connections both go from 4 to 8.
  ASSERT_TRUE(GraphSerializer::FromJSONInstantiate(*manager, text, manager->Owner(), fresh.get(), "graph.txt"));
  ASSERT_EQ(NodeCount(), 8u);
  // If the node template had kept its ports, a rebuilt node would have 3 + 3 = 6.
  for (Node* node : manager->localNodes) EXPECT_EQ(node->ports.size(), 3u);
  EXPECT_EQ(ConnectionCount(), 8u);
}

}  // namespace
}  // namespace GraphTest
