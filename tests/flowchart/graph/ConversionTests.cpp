// World positions to line coordinates and back, by render mode, with a fake camera.
#include "flowchart/graph/RenderModeConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace Halfday::Graph;
using Engine::Vector3;
using Mode = Engine::Canvas::RenderMode;

// Doubles and shifts: screen = 2 world + (10, 20).
class FakeCamera : public GraphCamera {
 public:
  Vector3 WorldToScreenPoint(Vector3 w) const override { return {2 * w.x + 10, 2 * w.y + 20, w.z}; }
  // The exact inverse of the function above, with z passed through: world (30, 40) gives screen
  // (70, 100), which leads back to (30, 40). The round trips below depend on this.
  Vector3 ScreenToWorldPoint(Vector3 s) const override { return {(s.x - 10) / 2, (s.y - 20) / 2, s.z}; }
};

// The tolerance is needed because a quarter turn in float is not exact: the cosine of the rounded
// angle is slightly off zero.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(RenderModeConversions, EachModeAndItsMissingPieces) {
  FakeCamera camera;
  // Sets only mode, camera and renderer position. The canvas rectangle stays unset, which is what
  // the world space case below needs.
  auto frame = [&](Mode mode, const GraphCamera* cam, std::optional<Vector3> renderer) {
    ConversionFrame f;
    f.mode = mode;
    f.camera = cam;
    f.lineRendererPosition = renderer;
    return f;
  };
  ConversionFrame overlay = frame(Mode::ScreenSpaceOverlay, &camera, Vector3{5, 5, 0});
  ConversionFrame cameraCanvas = frame(Mode::ScreenSpaceCamera, &camera, Vector3{5, 5, 0});
  ConversionFrame noCamera = frame(Mode::ScreenSpaceCamera, nullptr, Vector3{5, 5, 0});
  ConversionFrame noRenderer = frame(Mode::ScreenSpaceCamera, &camera, std::nullopt);
  ConversionFrame worldNoCanvas = frame(Mode::WorldSpace, &camera, Vector3{5, 5, 0});
  struct Case {
    const char* name;
    const ConversionFrame* frame;
    Vector3 world, line;
  };
  const Case cases[] = {
      {"overlay: unchanged", &overlay, {30, 40, 1}, {30, 40, 1}},
      // screen(p) - screen(renderer) = (70, 100) - (20, 30)
      {"camera canvas", &cameraCanvas, {30, 40, 0}, {50, 70, 0}},
      {"no camera: unchanged", &noCamera, {30, 40, 0}, {30, 40, 0}},
      {"no renderer: unchanged", &noRenderer, {30, 40, 0}, {30, 40, 0}},
      {"world space without canvas rectangle: unchanged", &worldNoCanvas, {30, 40, 0}, {30, 40, 0}},
  };
  // Each row is checked in both directions. For the camera canvas the way back is (50, 70) + (20,
  // 30) = (70, 100) on screen, which is world (30, 40).
  for (const Case& c : cases) {
    ExpectNear(WorldToLine(*c.frame, c.world), c.line, c.name);
    ExpectNear(LineToWorld(*c.frame, c.line), c.world, c.name);
  }
}

// The two directions use separate points and are not a round trip. With A, B and C the screen
// points of the graph, the renderer and the input, the second one gives (30, 60) + (70, 100) -
// (210, 420) = (-110, -260).
TEST(RenderModeConversions, WorldSpaceTurnsAndScalesAboutTheGraph) {
  FakeCamera camera;
  ConversionFrame f;
  f.mode = Mode::WorldSpace;
  f.camera = &camera;
  f.lineRendererPosition = Vector3{100, 200, 3};
  f.graphManagerPosition = {10, 20, 0};
  f.graphManagerRotationZ = std::numbers::pi_v<float> / 2;
  // A scale other than 1 fixes the order of steps: (0, 5) plus (10, 20), then doubled, is (20,
  // 50), while doubling before adding would give (10, 30).
  f.canvasScaleX = 2;
  f.canvasWorld = Engine::Affine2D{};
  // (p - G) = (5, 0) turned a quarter: (0, 5); plus G, times 2, from L.
  ExpectNear(LineToWorld(f, {15, 20, 0}), {100 + 20, 200 + 50, 3}, "to world");
  // To line: A + (C - B) as a local point of the canvas rectangle (identity here), z 0.
  ExpectNear(WorldToLine(f, {30, 40, 7}), {2 * 10 + 10 + (70 - 210), 2 * 20 + 20 + (100 - 420), 0}, "to line");
}

}  // namespace
