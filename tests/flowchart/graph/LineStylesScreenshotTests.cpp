// Every curve style, line style and cap of the kit, drawn by SDL's software renderer (the
// offscreen driver unless SDL_VIDEODRIVER says otherwise) against the reference image. Set
// HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite it.
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/Port.h"

#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace Halfday::Graph;
using Engine::GameObject;
using Engine::Ref;
using Engine::Vector2;

// The environment variable replaces just the folder compiled in as HALFDAY_TEST_FIXTURES_DIR; the
// screens subfolder and the file name are added to either one.
std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "screens" /
         "flowchart-line-styles.png";
}

// The offset counts down from the parent's top left while rect positions grow upwards, hence the
// negated y. It places the object's pivot, not its corner: AddNode relies on this to centre its
// nodes.
Ref<GameObject> Box(const std::string& name, const Ref<GameObject>& parent, Vector2 topLeftOffset, Vector2 size) {
  auto object = GameObject::Create(name, parent);
  auto rect = Engine::RectTransform::Ensure(*object);
  rect->SetAnchors({0, 1}, {0, 1});
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition({topLeftOffset.x, -topLeftOffset.y});
  return object;
}

// x counts from the middle of the node, as the anchors are left at their default. The returned
// reference owns nothing and holds only as long as the port's object lives.
Port& AddPort(const Ref<GameObject>& node, PolarityType polarity, float x, float angle) {
  auto object = GameObject::Create(polarity == PolarityType::In ? "In" : "Out", node);
  auto rect = Engine::RectTransform::Ensure(*object);
  rect->SetSizeDelta({10, 10});
  rect->SetAnchoredPosition({x, 0});
  object->AddComponent<Engine::Image>()->SetColor({0.35f, 0.8f, 0.95f, 1});
  auto port = object->AddComponent<Port>();
  port->SetPolarity(polarity);
  port->SetControlPointDistanceAngle(60, angle);
  return *port;
}

// A node of 60 by 30 centred at the point, its out port on the right, its in port on the left.
std::pair<Port*, Port*> AddNode(GraphManager& graph, const std::string& name, Vector2 centre) {
  auto object = Box(name, graph.OwnerRef(), centre, {60, 30});
  object->AddComponent<Engine::Image>()->SetColor({0.3f, 0.32f, 0.4f, 1});
  object->AddComponent<Node>();
  // Half of the node's width of 60 puts the ports on its left and right edges; 180 and 0 degrees
  // point their control points away from the node.
  Port& in = AddPort(object, PolarityType::In, -30, 180);
  Port& out = AddPort(object, PolarityType::Out, 30, 0);
  return {&in, &out};
}

TEST(FlowchartScreenshot, EveryCurveLineStyleAndCapMatchesTheReferenceImage) {
  Engine::Runtime runtime;
  Engine::SdlBackend backend(runtime, UiTests::SoftwareWindow(960, 640));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;

  auto canvas = GameObject::Create("Canvas");
  Engine::RectTransform::Ensure(*canvas);
  canvas->AddComponent<Engine::Canvas>();
  auto background = GameObject::Create("Background", canvas);
  Engine::RectTransform::Ensure(*background)->Stretch();
  background->AddComponent<Engine::Image>()->SetColor({0.1f, 0.11f, 0.15f, 1});
  auto content = Box("Content", canvas, {0, 0}, {960, 640});
  // Box placed the pivot on the canvas's top left; moving the pivot to Content's own top left
  // makes the two corners meet, so cell positions can be read as window positions.
  Engine::RectTransform::Of(*content)->SetPivot({0, 1});
  auto graphObject = GameObject::Create("Graph", content);
  Engine::RectTransform::Ensure(*graphObject)->Stretch();
  auto linesObject = GameObject::Create("Lines", graphObject);
  Engine::RectTransform::Ensure(*linesObject);
  linesObject->AddComponent<PLXLineRenderer>()->SetCompensateScaleOfParents(true);
  auto graph = graphObject->AddComponent<GraphManager>();

  // Rows: the curve styles; columns: the line styles. The caps go round the four shapes, so
  // each shape is drawn at both ends, with tapered and even widths.
  const CurveStyle curves[] = {CurveStyle::Spline, CurveStyle::Z_Shape, CurveStyle::Soft_Z_Shape, CurveStyle::Line};
  const LineStyleType styles[] = {LineStyleType::Solid, LineStyleType::Dashed, LineStyleType::Dotted};
  const ShapeType shapes[] = {ShapeType::Square, ShapeType::Circle, ShapeType::Triangle, ShapeType::Diamond};
  int n = 0;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column, ++n) {
      // The 3 by 4 cells of 320 by 160 fill the 960 by 640 window exactly. The last one, n = 11,
      // starts at (640, 480) and has its nodes at (695, 520) and (905, 600).
      Vector2 cell{column * 320.0f, row * 160.0f};
      auto [aIn, aOut] = AddNode(*graph, "A" + std::to_string(n), cell + Vector2{55, 40});
      auto [bIn, bOut] = AddNode(*graph, "B" + std::to_string(n), cell + Vector2{265, 120});
      (void)aIn;
      (void)bOut;
      auto connection = aOut->ConnectTo(*bIn);
      ASSERT_TRUE(connection);
      connection->curveStyle = curves[row];
      Line& line = connection->line;
      line.lineStyle = styles[column];
      line.dashDistance = 4;
      // n % 2 equals (row + column) % 2, so each curve style and each line style is drawn both
      // tapered, 2 to 5, and even, 4 to 4.
      line.startWidth = n % 2 == 0 ? 2 : 4;
      line.endWidth = n % 2 == 0 ? 5 : 4;
      // For n = 5, the dotted Z shape, the start gets shapes[1], a circle, and the end shapes[2],
      // a triangle. Twelve lines go round the four shapes three times at each end.
      line.capStart = {true, shapes[n % 4], 14, {0.95f, 0.45f, 0.3f, 1}, 0};
      line.capEnd = {true, shapes[(n + 1) % 4], 16, {1, 0.81f, 0.3f, 1}, 0};
    }

  for (int i = 0; i < 5; ++i) backend.Frame();
  // An empty mesh ends the test before the comparison, so a run that rewrites the reference cannot
  // store a picture without lines.
  ASSERT_GT(graph->lineRenderer->Mesh().CurrentVertCount(), 0);
  auto pixels = backend.Renderer().ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
