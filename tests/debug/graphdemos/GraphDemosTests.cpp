// The four demonstrations of the node-graph kit, driven headless on the virtual clock.
#include "DemoFixture.h"

#include "debug/graphdemos/FoodChain.h"
#include "debug/graphdemos/LogicGates.h"
#include "debug/graphdemos/MultipleCharts.h"
#include "debug/graphdemos/SerializationSample.h"

#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/GraphSerializer.h"

#include "engine/files/FileSystem.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Toggle.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace DemoTest {
namespace {

using namespace Halfday::GraphDemos;

// --- serialization sample ---

class SerializationDemo : public DemoFixture {
 protected:
  SerializationSample::ConnectionColorManager* colors = nullptr;
  SerializationSample::SerializationManagerSample* sample = nullptr;
  DeserializationTemplates* templates = nullptr;
  Ref<Engine::GameObject> holder;
  Node* a = nullptr;
  Node* b = nullptr;

  // The base fixture goes first, since the components made here are linked to its graph manager.
  // The closing Step runs one frame before a test drags or connects anything.
  void SetUp() override {
    DemoFixture::SetUp();
    auto demo = Engine::GameObject::Create("Demo");
    demo->AddComponent<SerializationSample::CustomPortMatchRule>();
    colors = demo->AddComponent<SerializationSample::ConnectionColorManager>().get();
    // The manager is held as a raw pointer; shared_from_this gives a reference that shares
    // ownership with the existing ones, which a fresh shared pointer made from the raw one would
    // not.
    colors->graphManager = std::static_pointer_cast<GraphManager>(manager->shared_from_this());
    templates = demo->AddComponent<DeserializationTemplates>().get();
    sample = demo->AddComponent<SerializationSample::SerializationManagerSample>().get();
    sample->graphManager = colors->graphManager;
    sample->deserializationTemplates = std::static_pointer_cast<DeserializationTemplates>(templates->shared_from_this());
    a = TypedNode("A", {300, 800});
    b = TypedNode("B", {800, 800});
    Step();
  }

  // A node with "Flow" and "Parameter" ports on each side.
  Node* TypedNode(const std::string& id, Vector2 centre) {
    // Port ids repeat within a node, so tests pick ports by index in the order added here: 0 Flow
    // in, 1 Parameter in, 2 Flow out, 3 Parameter out.
    Node* node = AddNode(id, centre);
    AddPort(*node, "Flow", PolarityType::In, {-80, 20}, 180);
    AddPort(*node, "Parameter", PolarityType::In, {-80, -20}, 180);
    AddPort(*node, "Flow", PolarityType::Out, {80, 20}, 0);
    AddPort(*node, "Parameter", PolarityType::Out, {80, -20}, 0);
    return node;
  }
  Port* PortOf(Node* node, int i) { return node->ports[static_cast<std::size_t>(i)]; }

  std::filesystem::path SavePath() const { return data / SerializationSample::SerializationManagerSample::SavesFolder / "SavedFile.txt"; }
};

TEST_F(SerializationDemo, DraggedWiresJoinOnlyPortsOfTheSameType) {
  // The polarities fit, out to in, so only the differing types can be what refuses the wire.
  Drag(ScreenOf(*PortOf(a, 2)), ScreenOf(*PortOf(b, 1)));  // Flow out to Parameter in
  EXPECT_EQ(ConnectionCount(), 0u);
  Drag(ScreenOf(*PortOf(a, 2)), ScreenOf(*PortOf(b, 0)));  // Flow out to Flow in
  ASSERT_EQ(ConnectionCount(), 1u);
  auto& flow = PLXSystemManager::Connections()[0];
  EXPECT_EQ(flow->port1.get(), PortOf(b, 0));
  EXPECT_EQ(flow->defaultColor, colors->flowConnectionColor);
  EXPECT_EQ(flow->line.color, colors->flowConnectionColor);
}

TEST_F(SerializationDemo, ALoadedGraphIsColouredByItsPortTypes) {
  PortOf(a, 2)->ConnectTo(*PortOf(b, 0));
  PortOf(a, 3)->ConnectTo(*PortOf(b, 1));
  // Templates are taken while both nodes still exist, because the nodes are gone by the time the
  // graph is loaded.
  templates->GenerateTemplatesFromGraphManager(*manager);
  ASSERT_TRUE(sample->SaveGraph());
  std::string saved;
  ASSERT_TRUE(Engine::Files::ReadText(SavePath(), saved));
  EXPECT_EQ(saved.back(), '\n');
  // From here a and b must not be used again; the checks below go through the manager's own list.
  // The Step lets the removal settle, and the wires must go with their nodes.
  a->Remove();
  b->Remove();
  Step();
  ASSERT_EQ(ConnectionCount(), 0u);

  ASSERT_TRUE(sample->LoadGraph());
  ASSERT_EQ(manager->localConnections.size(), 2u);
  for (auto& connection : manager->localConnections) {
    Engine::Color expected = connection->port0->ID() == "Flow" ? colors->flowConnectionColor : colors->parameterConnectionColor;
    EXPECT_EQ(connection->defaultColor, expected) << connection->port0->ID();
    EXPECT_EQ(connection->line.color, expected) << connection->port0->ID();
  }
}

TEST_F(SerializationDemo, TheSaveNameMustBeAPlainFileName) {
  ASSERT_FALSE(std::filesystem::exists(data / "Plexum 4"));
  ASSERT_TRUE(sample->SaveGraph());  // the folder is made when missing
  ASSERT_TRUE(std::filesystem::is_regular_file(SavePath()));
  // The names cover a step up to the parent, a subfolder, an empty name, the parent itself, a
  // backslash and a leading dot. Saving and loading must both refuse them.
  for (const char* name : {"../Escaped", "a/b", "", "..", "x\\y", ".hidden"}) {
    TestSupport::LogCapture log;
    sample->saveFileName = name;
    EXPECT_FALSE(sample->SaveGraph()) << name;
    EXPECT_FALSE(sample->LoadGraph()) << name;
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is not a plain file name")) << name;
  }
  // Joined to the Saves folder, "../Escaped" with its .txt ending would land in the folder above,
  // which is the path checked here.
  EXPECT_FALSE(std::filesystem::exists(data / "Plexum 4/Scenes/Serialization Sample/Escaped.txt"));
  std::vector<std::string> files;
  for (auto& entry : std::filesystem::directory_iterator(SavePath().parent_path())) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"SavedFile.txt"});  // no temporary left either
}

TEST_F(SerializationDemo, AMissingOrBadFileLoadsNothing) {
  TestSupport::LogCapture log;
  EXPECT_FALSE(sample->LoadGraph());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SavedFile.txt"));
  ASSERT_TRUE(Engine::Files::CreateDirectories(SavePath().parent_path()));
  // The text stops with the array and the outer object still open. The stream is a temporary,
  // closed at the end of the statement, so the whole text is written out before the load reads it.
  std::ofstream(SavePath()) << "{\"serializableNodes\":[{\"id\":\"A\"}";
  EXPECT_FALSE(sample->LoadGraph());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SavedFile.txt: not valid JSON"));
  Step();
  EXPECT_EQ(manager->localNodes.size(), 2u);
}

// --- logic gates ---

class LogicGatesDemo : public DemoFixture {
 protected:
  LogicGates::GameManager* game = nullptr;

  void SetUp() override {
    DemoFixture::SetUp();
    auto object = Engine::GameObject::Create("Logic Gates");
    // The object stays inactive while its fields are filled, so the manager becomes active only
    // with its graph and both toggles in place.
    object->SetActive(false);
    game = object->AddComponent<LogicGates::GameManager>().get();
    game->graphManager = std::static_pointer_cast<GraphManager>(manager->shared_from_this());
    game->toggleMovePoints = Engine::GameObject::Create("Move Points")->AddComponent<Engine::Toggle>();
    game->toggleAddPoints = Engine::GameObject::Create("Add Points")->AddComponent<Engine::Toggle>();
    object->SetActive(true);
  }

  template <typename G>
  G* AddGate(const std::string& id, Vector2 centre, int inputs, bool output = true) {
    // Ports are added inputs first and output last; In and Out rely on this order.
    Node* node = AddNode(id, centre);
    // Inputs are placed 40 apart around the middle: 20 - 40 * 0 = 20 for the first, 20 - 40 * 1 =
    // -20 for the second.
    for (int i = 0; i < inputs; ++i) AddPort(*node, "In", PolarityType::In, {-80, 20.0f - 40 * i}, 180);
    if (output) AddPort(*node, "Out", PolarityType::Out, {80, 0}, 0);
    return node->Owner().AddComponent<G>().get();
  }
  LogicGates::ValueGate* Value(const std::string& id, Vector2 centre, bool value) {
    auto* gate = AddGate<LogicGates::ValueGate>(id, centre, 0);
    gate->value = value;
    return gate;
  }
  // The last port is the output only for a gate made with one; for an END gate this would give its
  // input.
  static Port* Out(LogicGates::Gate* gate) { return gate->node->ports.back(); }
  static Port* In(LogicGates::Gate* gate, int i) { return gate->node->ports[static_cast<std::size_t>(i)]; }
};

TEST_F(LogicGatesDemo, EachGateFollowsItsTruthTable) {
  struct Case {
    const char* gate;
    bool a, b, out;
  };
  const Case cases[] = {{"AND", true, true, true},  {"AND", true, false, false}, {"OR", false, false, false},
                        {"OR", false, true, true},  {"XOR", true, true, false},  {"XOR", true, false, true},
                        {"NOT", true, false, false}, {"NOT", false, false, true}};
  int row = 0;
  std::vector<std::pair<LogicGates::Gate*, bool>> gates;
  for (const Case& c : cases) {
    // Rows step down by 200, from 1800 for the first to 1800 - 200 * 7 = 400 for the eighth, and B
    // sits 90 below A, so the nodes, 80 high, do not overlap.
    float y = 1800.0f - 200 * row++;
    auto* a = Value("A", {150, y}, c.a);
    auto* b = Value("B", {150, y - 90}, c.b);
    LogicGates::Gate* gate = nullptr;
    std::string kind = c.gate;
    if (kind == "AND") gate = AddGate<LogicGates::ANDGate>(kind, {500, y}, 2);
    if (kind == "OR") gate = AddGate<LogicGates::ORGate>(kind, {500, y}, 2);
    if (kind == "XOR") gate = AddGate<LogicGates::XORGate>(kind, {500, y}, 2);
    if (kind == "NOT") gate = AddGate<LogicGates::NOTGate>(kind, {500, y}, 1);
    Out(a)->ConnectTo(*In(gate, 0));
    if (kind != "NOT") Out(b)->ConnectTo(*In(gate, 1));
    auto* end = AddGate<LogicGates::EndGate>("END", {850, y}, 1, false);
    Out(gate)->ConnectTo(*In(end, 0));
    // The gate and the END behind it are expected to agree, so each case adds two entries. A
    // failure at index 5 is thus case 5 / 2 = 2, and the odd index means its END.
    gates.emplace_back(gate, c.out);
    gates.emplace_back(end, c.out);
  }
  Step();
  Step();
  for (std::size_t i = 0; i < gates.size(); ++i) EXPECT_EQ(gates[i].first->Output(), gates[i].second) << i;
  // A wire's markers run while the gate at its start outputs true.
  for (auto& connection : manager->localConnections) {
    auto* from = LogicGates::Gate::Of(connection->port0->node);
    EXPECT_EQ(connection->line.animation.isActive, from->Output()) << connection->ID();
  }
}

TEST_F(LogicGatesDemo, AnAndOfTrueAndFalseStopsItsWires) {
  auto* a = Value("A", {150, 900}, true);
  auto* b = Value("B", {150, 700}, true);
  auto* gate = AddGate<LogicGates::ANDGate>("AND", {500, 800}, 2);
  auto* end = AddGate<LogicGates::EndGate>("END", {850, 800}, 1, false);
  Out(a)->ConnectTo(*In(gate, 0));
  Out(b)->ConnectTo(*In(gate, 1));
  auto wire = Out(gate)->ConnectTo(*In(end, 0));
  Step();
  ASSERT_TRUE(gate->Output());
  EXPECT_TRUE(wire->line.animation.isActive);
  // No call tells the gate of the change; the next frame alone must carry it through to the END
  // and the wires.
  b->value = false;
  Step();
  EXPECT_FALSE(gate->Output());
  EXPECT_FALSE(end->Output());
  EXPECT_FALSE(wire->line.animation.isActive);
  // A wire follows its own start, not the gate it feeds: the wire from B stops, while the one from
  // A runs on although the AND is now false.
  EXPECT_FALSE(PLXSystemManager::ConnectionsOf(*Out(b))[0]->line.animation.isActive);
  EXPECT_TRUE(PLXSystemManager::ConnectionsOf(*Out(a))[0]->line.animation.isActive);
}

TEST_F(LogicGatesDemo, AGateMissingAnInputReadsFalseAndSaysSoOnce) {
  auto* a = Value("A", {150, 900}, true);
  auto* gate = AddGate<LogicGates::ORGate>("OR", {500, 800}, 1);  // an OR needs two _in ports
  auto* also = AddGate<LogicGates::ANDGate>("AND", {500, 500}, 1);
  Out(a)->ConnectTo(*In(gate, 0));
  // With input 0 true an AND still needs input 1, so this gate, unlike the OR, runs into the port
  // it lacks and reads false.
  Out(a)->ConnectTo(*In(also, 0));
  TestSupport::LogCapture log;
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(gate->Output());  // input 0 is true: the missing input 1 is not needed
  EXPECT_FALSE(also->Output());
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "'AND' has 1 _in ports"));
}

TEST_F(LogicGatesDemo, SplittingAWireAndDissolvingThePointLeavesOneWire) {
  auto* a = Value("A", {150, 800}, true);
  auto* end = AddGate<LogicGates::EndGate>("END", {850, 800}, 1, false);
  Node* point = AddNode("POINT", {0, 0});
  AddPort(*point, "Point", PolarityType::All, {0, 0}, 0);
  point->Owner().AddComponent<LogicGates::PointGate>();
  // This point is only the pattern for new ones, so it is kept inactive.
  point->Owner().SetActive(false);
  game->pointNode = std::static_pointer_cast<Node>(point->shared_from_this());
  auto wire = Out(a)->ConnectTo(*In(end, 0));
  Step();

  // A right click on the wire's middle splits it.
  Vector2 middle = (ScreenOf(*Out(a)) + ScreenOf(*In(end, 0))) * 0.5f;
  MouseAt(middle);
  MouseButton("rightButton", true);
  Step();
  MouseButton("rightButton", false);
  Step();
  ASSERT_EQ(ConnectionCount(), 2u);
  Node* made = manager->localNodes.back();
  ASSERT_EQ(made->ID(), "POINT");
  EXPECT_NEAR(ScreenOf(*made).x, middle.x, 0.5f);
  Step();
  EXPECT_TRUE(end->Output());  // the signal goes through the point

  // Alt held and a left click on the point's port dissolves it.
  MouseAt(ScreenOf(*made->ports[0]));
  // Alt goes down a frame before the button, so it is already held when the click is read.
  Key("leftAlt", true);
  Step();
  MouseButton("leftButton", true);
  Step();
  MouseButton("leftButton", false);
  Key("leftAlt", false);
  Step();
  Step();
  ASSERT_EQ(ConnectionCount(), 1u);
  auto& rejoined = PLXSystemManager::Connections()[0];
  EXPECT_EQ(rejoined->port0.get(), Out(a));
  EXPECT_EQ(rejoined->port1.get(), In(end, 0));
  // The joined wire is a new object, not the first one revived. The test still holds a reference
  // to the first, so its address cannot have been reused and the comparison means something.
  EXPECT_NE(rejoined.get(), wire.get());
}

TEST_F(LogicGatesDemo, MovePointsModeLeavesOnlyPointsPickable) {
  auto* a = Value("A", {150, 800}, true);
  Node* point = AddNode("POINT", {500, 800});
  Port* pointPort = AddPort(*point, "Point", PolarityType::All, {0, 0}, 0);
  Out(a)->ConnectTo(*pointPort);
  game->SetMovePointsMode(true);
  EXPECT_TRUE(a->node->DisableClick());
  EXPECT_TRUE(Out(a)->DisableClick());
  EXPECT_FALSE(point->DisableClick());
  // The point's port is blocked although its node is not; it lies at the node's centre and could
  // otherwise take the press meant for the node.
  EXPECT_TRUE(pointPort->DisableClick());
  EXPECT_TRUE(PLXSystemManager::Connections()[0]->DisableClick());
  EXPECT_EQ(a->node->ElementColor(), (Engine::Color{0.8f, 0.8f, 0.8f, 0.2f}));
  game->SetMovePointsMode(false);
  EXPECT_FALSE(a->node->DisableClick());
  EXPECT_FALSE(PLXSystemManager::Connections()[0]->DisableClick());
  EXPECT_EQ(a->node->ElementColor(), a->node->defaultColor);
}

// --- food chain ---

class FoodChainDemo : public DemoFixture {};

TEST_F(FoodChainDemo, OnlyListedDirectionsTurnGreen) {
  auto* game = Engine::GameObject::Create("Food Chain")->AddComponent<FoodChain::GameManager>().get();
  // Entries read from-to, so "Grass-Rabbit" does not cover Rabbit to Grass.
  game->allowedConnections = {"Grass-Rabbit", "Rabbit-Fox"};
  Node* grass = AddNode("Grass", {200, 800});
  Node* rabbit = AddNode("Rabbit", {600, 800});
  Node* fox = AddNode("Fox", {1000, 800});
  auto out = [this](Node* n) { return AddPort(*n, "Out", PolarityType::Out, {80, 0}, 0); };
  auto in = [this](Node* n) { return AddPort(*n, "In", PolarityType::In, {-80, 0}, 180); };
  Port *grassOut = out(grass), *grassIn = in(grass), *rabbitOut = out(rabbit), *rabbitIn = in(rabbit);
  Port* foxIn = in(fox);
  const Engine::Color plain = manager->newConnectionTemplate.defaultColor;
  struct Case {
    Port *from, *to;
    bool green;
  };
  // The second case reverses a listed pair, and the last joins two nodes that are each listed, but
  // not with each other.
  const Case cases[] = {{grassOut, rabbitIn, true}, {rabbitOut, grassIn, false}, {rabbitOut, foxIn, true},
                        {grassOut, foxIn, false}};
  for (const Case& c : cases) {
    auto connection = c.from->ConnectTo(*c.to);
    Engine::Color expected = c.green ? FoodChain::GameManager::Correct : plain;
    EXPECT_EQ(connection->defaultColor, expected) << connection->ID();
    EXPECT_EQ(connection->line.color, expected) << connection->ID();
    if (c.green) {
      EXPECT_EQ(connection->line.capEnd.color, FoodChain::GameManager::Correct);
    }
  }
}

// --- multiple charts ---

class MultipleChartsDemo : public DemoFixture {};

TEST_F(MultipleChartsDemo, TheCameraMovesBeforeTheChosenGraphAndIgnoresPressesMeanwhile) {
  auto cameraObject = Engine::GameObject::Create("Camera");
  auto camera = cameraObject->AddComponent<Engine::Camera>();
  auto* game = Engine::GameObject::Create("Charts")->AddComponent<MultipleCharts::GameManager>().get();
  game->_camera = camera;
  // The charts differ in z as well, so the camera's goal must be taken from each chart: z less 50
  // gives -50, -30 and -50.
  std::vector<Engine::Vector3> places = {{0, 0, 0}, {400, 100, 20}, {-300, 50, 0}};
  for (auto place : places) {
    auto object = Engine::GameObject::Create("Chart");
    object->SetPosition(place);
    game->_graphs.push_back(object->AddComponent<GraphManager>());
  }
  game->GotoChart(1);
  EXPECT_TRUE(game->_moving);
  EXPECT_FALSE(game->_graphs[0]->Enabled());
  EXPECT_TRUE(game->_graphs[1]->Enabled());
  // After half a second the camera is half way from the origin to (400, 100, 20 - 50 = -30), so x
  // is 200 and z is -15. The tick of no time runs one more frame without moving the clock.
  runtime.Tick(0.5);
  runtime.Tick(0.0);
  Engine::Vector3 halfway = cameraObject->Position();
  EXPECT_NEAR(halfway.x, 200, 1);
  EXPECT_NEAR(halfway.z, -15, 1);
  game->GotoChart(2);  // ignored while moving
  EXPECT_TRUE(game->_graphs[1]->Enabled());
  EXPECT_FALSE(game->_graphs[2]->Enabled());
  // Another 4 * 0.25 = 1 s carries the move past its end; the camera must then sit exactly on its
  // goal, with no tolerance.
  for (int i = 0; i < 4; ++i) runtime.Tick(0.25);
  EXPECT_FALSE(game->_moving);
  EXPECT_EQ(cameraObject->Position(), (Engine::Vector3{400, 100, -30}));
  game->_duration = 0;  // a move of no time lands on the next frame
  game->GotoChart(2);
  // No time passes in this frame, yet the move must end in it, at (-300, 50, 0 - 50 = -50).
  runtime.Tick(0.0);
  EXPECT_EQ(cameraObject->Position(), (Engine::Vector3{-300, 50, -50}));
  EXPECT_FALSE(game->_moving);
}

}  // namespace
}  // namespace DemoTest
