// The demonstration scenes as the assets ship them, loaded headless: their scene data reaches
// the demos' components, their wires are joined and the demos act on them.
#include "debug/graphdemos/GraphDemosRegistration.h"
#include "debug/graphdemos/LogicGates.h"
#include "debug/graphdemos/MultipleCharts.h"
#include "debug/graphdemos/SerializationSample.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/GraphRegistration.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using namespace Halfday::Graph;
using namespace Halfday::GraphDemos;

// Saves go to the given temporary folder, while scenes are read from the assets folder whose path
// the build supplies.
Engine::RuntimeOptions Options(const std::filesystem::path& data) {
  Engine::RuntimeOptions options;
  options.Application.DataDir = data;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  return options;
}

// The data path is declared before the runtime because the runtime's options are built from it
// during construction.
class DemoScene : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side from sharing, or deleting, one
  // another's folder.
  std::filesystem::path data = std::filesystem::temp_directory_path() /
                               ("halfday-demoscenes-" + std::to_string(TestSupport::ThisProcessId()));
  Engine::Runtime runtime{Options(data)};
  Engine::NullRenderer renderer{1280, 720};
  Engine::UISystem ui{runtime, &renderer};
  TestSupport::LogCapture log;

  ~DemoScene() override {
    std::error_code ignored;
    // The overload with an error code does not throw when the removal fails, which matters inside
    // a destructor.
    std::filesystem::remove_all(data, ignored);
  }

  // Component types are registered before loading, since scene data refers to them by name. The
  // frames that follow let the scene start up before the log is checked. A failed ASSERT here
  // leaves only this helper, not the test that called it.
  void Load(const std::string& name) {
    Engine::RegisterUIComponents();
    Halfday::RegisterFlowchartGraphComponents();
    Halfday::RegisterGraphDemoComponents();
    ASSERT_TRUE(Engine::LoadSceneFromAssets(name, Engine::LoadSceneMode::Single).IsValid());
    runtime.TickFrames(3);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  }

  // Gives the first node whose object has the name, or null, so callers must check.
  static Node* NodeNamed(const std::string& name) {
    for (Node* node : PLXSystemManager::Nodes())
      if (node->Owner().Name() == name) return node;
    return nullptr;
  }
};

TEST_F(DemoScene, TheLogicGatesShowTheirOutputs) {
  Load("GraphLogicGates");
  EXPECT_EQ(PLXSystemManager::Connections().size(), 11u);
  std::map<std::string, std::string> shown;
  int row = 0;
  // Rows are numbered in the order the kit lists the END nodes, so the expected keys depend on
  // that order. With C = 1, XOR(A, C) is 1 xor 1 = 0, hence OFF in row 2.
  for (Node* node : PLXSystemManager::Nodes())
    if (node->ID() == "END") shown[std::to_string(row++)] = node->Owner().GetComponentInChildren<Engine::Text>()->GetText();
  // A = 1, B = 0, C = 1: AND(A, B), OR(A, B), XOR(A, C), NOT(B).
  EXPECT_EQ(shown, (std::map<std::string, std::string>{{"0", "OFF"}, {"1", "ON"}, {"2", "OFF"}, {"3", "ON"}}));
  for (auto& connection : PLXSystemManager::Connections())
    EXPECT_EQ(connection->line.animation.isActive, LogicGates::Gate::Of(connection->port0->node)->Output());
}

TEST_F(DemoScene, TheSerializationSampleSavesAndLoadsItsGraph) {
  Load("GraphSerializationSample");
  auto* colors = runtime.Scenes().FindFirst<SerializationSample::ConnectionColorManager>().get();
  ASSERT_NE(colors, nullptr);
  ASSERT_EQ(PLXSystemManager::Connections().size(), 3u);
  for (auto& connection : PLXSystemManager::Connections())
    EXPECT_EQ(connection->line.color, connection->port0->ID() == "Flow" ? colors->flowConnectionColor
                                                                      : colors->parameterConnectionColor);
  Engine::Ref<Engine::Button> save, load;
  runtime.Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
    if (o.Name() == "Save graph") save = o.GetComponent<Engine::Button>();
    if (o.Name() == "Load") load = o.GetComponent<Engine::Button>();
    return true;
  });
  ASSERT_TRUE(save && load);
  // Invoking the click runs the scene's own link from the button to the sample, so that link is
  // tested too.
  save->onClick.Invoke();
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "Plexum 4/Scenes/Serialization Sample/Saves/SavedFile.txt"));
  load->onClick.Invoke();
  runtime.TickFrames(2);
  // Loading adds to the graph already there instead of replacing it: 3 connections before and 3
  // from the file make 6.
  EXPECT_EQ(PLXSystemManager::Nodes().size(), 6u);
  EXPECT_EQ(PLXSystemManager::Connections().size(), 6u);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines().back().text);
}

TEST_F(DemoScene, TheFoodChainColoursAListedLink) {
  Load("GraphFoodChain");
  Node* grass = NodeNamed("Grass");
  Node* rabbit = NodeNamed("Rabbit");
  ASSERT_TRUE(grass && rabbit);
  auto eaten = grass->ports[1]->ConnectTo(*rabbit->ports[0]);
  // The same two nodes joined the other way round must not turn green, so the rule depends on
  // direction.
  auto backwards = rabbit->ports[1]->ConnectTo(*grass->ports[0]);
  EXPECT_EQ(eaten->line.color, (Engine::Color{0.48f, 0.75f, 0.44f, 1}));
  EXPECT_NE(backwards->line.color, (Engine::Color{0.48f, 0.75f, 0.44f, 1}));
}

// Each chart in turn: the camera moves before it, and a tap at the screen's centre picks that
// chart's centre node through the camera.
TEST_F(DemoScene, EveryChartIsPickedThroughTheCameraAfterItsMove) {
  Engine::Input::InputSystem input;
  input.AttachTo(runtime);
  auto& touch = input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
  Load("GraphMultipleCharts");
  auto* charts = runtime.Scenes().FindFirst<MultipleCharts::GameManager>().get();
  ASSERT_NE(charts, nullptr);
  for (int i = 0; i < 3; ++i) {
    charts->GotoChart(i);
    // Twelve frames of 0.1 s give 1.2 s, which must be enough for the move to end; the next line
    // checks it.
    for (int f = 0; f < 12; ++f) runtime.Tick(0.1);
    ASSERT_FALSE(charts->_moving) << i;
    Engine::Vector3 chart = charts->_graphs[static_cast<std::size_t>(i)]->Owner().Position();
    EXPECT_EQ(charts->_camera->Owner().Position(), (Engine::Vector3{chart.x, chart.y, chart.z - 50})) << i;
    // The point {640, 360} is the middle of the 1280 by 720 renderer. The update hook is run
    // before each tick because the kit reads input there, and press and release take a frame each.
    auto tap = [&](bool pressed) {
      input.SetTouch(touch, 0, pressed, {640, 360});
      PLXSystemManager::ChangeIsUpdateLine();
      runtime.Tick(0.02);
    };
    tap(true);
    tap(false);
    // Exactly one element: the node picked on the chart before must have left the selection.
    const auto& selected = PLXSystemManager::SelectedElements();
    ASSERT_EQ(selected.size(), 1u) << i;
    auto* node = dynamic_cast<Node*>(selected[0]);
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(node->Owner().Name(), "Centre") << i;
    // Each chart has a node named Centre, so only the graph manager tells which chart was hit.
    EXPECT_EQ(node->graphManager, charts->_graphs[static_cast<std::size_t>(i)].get()) << i;
  }
}

}  // namespace
