// The kit's components in scene data: a graph template with its connection template and line.
#include "GraphFixture.h"

#include "flowchart/graph/GraphRegistration.h"
#include "flowchart/graph/InputManager.h"

#include "engine/kernel/SceneData.h"
#include "engine/ui/UIComponents.h"

#include <nlohmann/json.hpp>

namespace GraphTest {
namespace {

// Writes graph templates as JSON text, has SceneData::Build turn them into objects, and checks
// what reached the components. GraphTemplate and EditingTemplate splice a test's own fragment into
// a fixed scene, so each test varies just the settings it is about. Accepted templates are
// instantiated and checked on the copy, after which the test destroys the built roots. Refused
// ones must throw a SceneDataError whose text leads back to the bad setting. Component types have
// to be registered before the first Build, which the fixture's constructor sees to.
std::string GraphTemplate(const std::string& line) {
  return R"({"objects": [{"name": "Chart", "components": [
    {"type": "Engine.RectTransform"}, {"type": "Engine.Canvas"},
    {"type": "Halfday.Graph.GraphManager", "fields": {"replaceConnectionByReverse": true,
      "newConnectionTemplate": {"curveStyle": 3, "defaultColor": [0, 1, 0, 1], "line": )" +
         line + R"(}}}],
    "children": [{"name": "Lines", "components": [{"type": "Engine.RectTransform"},
      {"type": "Halfday.Graph.PLXLineRenderer", "fields": {"_compensateScaleOfParents": true}}]},
      {"name": "Node", "components": [{"type": "Engine.RectTransform"}, {"type": "Halfday.Graph.Node"}],
       "children": [{"name": "Out", "components": [{"type": "Engine.RectTransform"},
         {"type": "Halfday.Graph.Port", "fields": {"_polarity": 1, "maxConnections": 2}}]}]}]}]})";
}

class GraphSceneData : public GraphFixture {
 protected:
  // Runs ahead of SetUp and the test body, so the type names used in the templates are already
  // known when Build meets them.
  GraphSceneData() {
    Engine::RegisterUIComponents();
    Halfday::RegisterFlowchartGraphComponents();
  }
};

TEST_F(GraphSceneData, AGraphTemplateCarriesItsConnectionTemplateAndPorts) {
  auto roots = Engine::SceneData::Build(
      nlohmann::json::parse(
          GraphTemplate(R"({"startWidth": 2, "lineStyle": 1, "capEnd": {"active": true, "shape": 2}})")),
      "chart.json");
  ASSERT_EQ(roots.size(), 1u);
  auto chart = Engine::Instantiate(roots[0]);
  auto graph = chart->GetComponent<GraphManager>();
  EXPECT_TRUE(graph->replaceConnectionByReverse);
  const Connection& t = graph->newConnectionTemplate;
  // Enum fields are stored as plain numbers in the template: curveStyle 3 reads back as Line,
  // lineStyle 1 as Dashed and cap shape 2 as Triangle.
  EXPECT_EQ(t.curveStyle, CurveStyle::Line);
  EXPECT_EQ(t.line.startWidth, 2);
  EXPECT_EQ(t.line.lineStyle, LineStyleType::Dashed);
  EXPECT_TRUE(t.line.capEnd.active);
  EXPECT_EQ(t.line.capEnd.shape, ShapeType::Triangle);
  // The fragment gives the line no colour, so this green can only have come from the connection's
  // defaultColor.
  EXPECT_EQ(t.line.color, (Engine::Color{0, 1, 0, 1}));
  // The renderer placed in the template is the graph's; no second one is made.
  EXPECT_EQ(graph->lineRenderer->Owner().Name(), "Lines");
  EXPECT_TRUE(graph->lineRenderer->CompensateScaleOfParents());
  // Children keep the template's order: Lines is 0 and Node is 1, whose first child is Out.
  auto port = chart->Children()[1]->Children()[0]->GetComponent<Port>();
  EXPECT_EQ(port->Polarity(), PolarityType::Out);
  EXPECT_EQ(port->maxConnections, 2);
  for (auto& root : roots) Engine::GameObject::DestroyImmediate(root);
}

TEST_F(GraphSceneData, BadLineSettingsRefuseTheFileNamingTheElement) {
  struct Case {
    const char* line;
    const char* mentions;
  };
  // One value above the enum's range, one below it, and a misspelt key. The misspelling is
  // intended: an unknown key must be refused by name rather than ignored.
  for (Case c : {Case{R"({"lineStyle": 5})", "lineStyle"}, Case{R"({"capStart": {"shape": -1}})", "shape"},
                 Case{R"({"startWidht": 2})", "startWidht"}}) {
    try {
      Engine::SceneData::Build(nlohmann::json::parse(GraphTemplate(c.line)), "chart.json");
      // Reached only when Build returns without throwing.
      ADD_FAILURE() << c.line << " was accepted";
    } catch (const Engine::SceneDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("chart.json"), std::string::npos) << e.what();
    }
  }
}

// The fragment follows a comma inside the fields object, so it must hold at least one member and
// bring no comma of its own at either end.
std::string EditingTemplate(const std::string& editing) {
  return R"({"objects": [{"name": "Chart", "components": [
    {"type": "Engine.RectTransform"}, {"type": "Engine.Canvas"},
    {"type": "Halfday.Graph.GraphManager", "fields": {"touchEditing": true, )" +
         editing + R"(}}]}]})";
}

TEST_F(GraphSceneData, AnEditableGraphReadsItsPointerAndSelectionAndAddsTheInputSource) {
  auto roots = Engine::SceneData::Build(
      nlohmann::json::parse(EditingTemplate(
          R"("pointer": {"useLegacyDragMethod": true}, "dragSelection": {"line": {"startWidth": 1.5}})")),
      "editor.json");
  ASSERT_EQ(roots.size(), 1u);
  // This check has to precede Instantiate: the input source appears with the live copy of an
  // editable graph, not with the template.
  EXPECT_EQ(InputManager::Instance(), nullptr) << "a template edits nothing";
  auto chart = Engine::Instantiate(roots[0]);
  auto graph = chart->GetComponent<GraphManager>();
  EXPECT_TRUE(graph->touchEditing);
  EXPECT_TRUE(graph->pointer.useLegacyDragMethod);
  EXPECT_EQ(graph->dragSelection.line.startWidth, 1.5f);
  EXPECT_NE(InputManager::Instance(), nullptr);
  for (auto& root : roots) Engine::GameObject::DestroyImmediate(root);

  // Nested settings are as strict as top-level ones: a member that pointer does not know is
  // refused, and the message names it.
  try {
    Engine::SceneData::Build(nlohmann::json::parse(EditingTemplate(R"("pointer": {"legacy": true})")), "editor.json");
    ADD_FAILURE() << "an unknown pointer member was accepted";
  } catch (const Engine::SceneDataError& e) {
    EXPECT_NE(std::string(e.what()).find("legacy"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace GraphTest
