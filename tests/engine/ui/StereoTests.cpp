// A camera drawn to both eyes: the draw list's viewports (placed and clipped, never joined with
// what came before), the two eyes side by side with the sky and the world canvases of that
// camera in each and the overlays once on top, the eyes' parallax, and the mono list unchanged
// once the stereo target is none again; a pointer's ray through the eye of its half.
#include "engine/ui/Camera.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/WorldCanvas.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

void ExpectSameList(const DrawList& a, const DrawList& b) {
  ASSERT_EQ(a.Vertices().size(), b.Vertices().size());
  for (std::size_t i = 0; i < a.Vertices().size(); ++i) {
    EXPECT_EQ(a.Vertices()[i].position, b.Vertices()[i].position) << "vertex " << i;
    EXPECT_EQ(a.Vertices()[i].color, b.Vertices()[i].color) << "vertex " << i;
    EXPECT_EQ(a.Vertices()[i].uv, b.Vertices()[i].uv) << "vertex " << i;
  }
  EXPECT_EQ(a.Indices(), b.Indices());
  ASSERT_EQ(a.Commands().size(), b.Commands().size());
  for (std::size_t i = 0; i < a.Commands().size(); ++i) {
    EXPECT_EQ(a.Commands()[i].texture, b.Commands()[i].texture);
    EXPECT_EQ(a.Commands()[i].clip, b.Commands()[i].clip);
    EXPECT_EQ(a.Commands()[i].firstIndex, b.Commands()[i].firstIndex);
    EXPECT_EQ(a.Commands()[i].indexCount, b.Commands()[i].indexCount);
  }
  EXPECT_EQ(a.Viewports().size(), b.Viewports().size());
}

TEST(DrawListViewportTest, AdditionsArePlacedInTheAreaAndClippedToIt) {
  const RenderVertex triangle[3] = {{{0, 0}, {}, {}}, {{10, 0}, {}, {}}, {{0, 10}, {}, {}}};
  const std::uint32_t indices[3] = {0, 1, 2};
  const ClipRect area{100, 20, 200, 70};
  DrawList list;
  list.Add(0, area, triangle, 3, indices, 3);  // before: the same texture and clip as the area
  list.BeginViewport(area);
  list.Add(0, std::nullopt, triangle, 3, indices, 3);
  list.Add(0, std::nullopt, triangle, 3, indices, 3);  // joins the viewport's own command
  list.Add(0, ClipRect{-10, 5, 40, 200}, triangle, 3, indices, 3);
  list.EndViewport();
  list.Add(0, std::nullopt, triangle, 3, indices, 3);  // after: where it was drawn

  ASSERT_EQ(list.Commands().size(), 4u);
  EXPECT_EQ(list.Commands()[1].clip, area);
  EXPECT_EQ(list.Commands()[1].indexCount, 6u);
  EXPECT_EQ(list.Commands()[2].clip, (ClipRect{100, 25, 140, 70}));
  EXPECT_EQ(list.Commands()[3].clip, std::nullopt);
  EXPECT_EQ(list.Vertices()[3].position, (Vector2{100, 20}));
  EXPECT_EQ(list.Vertices()[4].position, (Vector2{110, 20}));
  EXPECT_EQ(list.Vertices()[12].position, (Vector2{0, 0}));
  ASSERT_EQ(list.Viewports().size(), 1u);
  EXPECT_EQ(list.Viewports()[0].area, area);
  EXPECT_EQ(list.Viewports()[0].firstCommand, 1u);
  EXPECT_EQ(list.Viewports()[0].commandCount, 2u);
  list.Clear();
  EXPECT_TRUE(list.Viewports().empty());
}

class StereoTest : public UiTest::UiFixture {
 protected:
  StereoTest() {
    renderer.SetSize(400, 200);
    auto eye = GameObject::Create("CameraVR");
    camera = eye->AddComponent<Camera>();
    camera->SetClearMode(Camera::ClearMode::Sky);
    auto sky = std::make_shared<Material>("Sky");
    PixelImage picture(64, 32);
    sky->SetTexture(renderer.CreateTexture(picture), "Grid");
    camera->SetSkyMaterial(sky);

    auto world = GameObject::Create("Marker");
    auto rect = RectTransform::Ensure(*world);
    rect->SetSizeDelta({100, 100});
    auto canvas = world->AddComponent<Canvas>();
    canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
    canvas->SetWorldCamera(camera);
    world->LocalTransform().LocalPosition.z = 5;
    world->LocalTransform().LocalScale = {0.01f, 0.01f, 0.01f};
    marker = GameObject::Create("Dot", world);
    RectTransform::Ensure(*marker)->Stretch();
    marker->AddComponent<Image>()->SetColor({1, 0, 0, 1});

    auto overlay = MakeCanvas("Overlay", 10);
    MakeImage("Leave", overlay, {300, 20, 80, 30}, {0, 0, 1, 1});
  }
  // The marker's red vertices' mean x in each half of the list.
  std::pair<float, float> MarkerCentres() const {
    float sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (const RenderVertex& v : ui.LastDrawList().Vertices())
      if (v.color == Color32{255, 0, 0, 255}) {
        const int half = v.position.x < 200 ? 0 : 1;
        sum[half] += v.position.x;
        ++count[half];
      }
    return {count[0] ? sum[0] / count[0] : -1, count[1] ? sum[1] / count[1] : -1};
  }
  Ref<Camera> camera;
  Ref<GameObject> marker;
};

TEST_F(StereoTest, BothEyesDrawTheCamerasSkyAndWorldCanvasesSideBySideUnderTheOverlay) {
  runtime.Tick();
  const DrawList mono = ui.LastDrawList();
  EXPECT_TRUE(mono.Viewports().empty());

  camera->SetStereoTarget(Camera::StereoTarget::Both);
  camera->SetStereoSeparation(1);  // wide, so the parallax shows
  runtime.Tick();
  const DrawList& stereo = ui.LastDrawList();
  ASSERT_EQ(stereo.Viewports().size(), 2u);
  EXPECT_EQ(stereo.Viewports()[0].area, (ClipRect{0, 0, 200, 200}));
  EXPECT_EQ(stereo.Viewports()[1].area, (ClipRect{200, 0, 400, 200}));
  for (const DrawViewport& eye : stereo.Viewports()) {
    ASSERT_EQ(eye.commandCount, 2u);  // the sky, then the marker
    EXPECT_NE(stereo.Commands()[eye.firstCommand].texture, 0u);
    for (std::uint32_t c = eye.firstCommand; c < eye.firstCommand + eye.commandCount; ++c)
      EXPECT_EQ(stereo.Commands()[c].clip, eye.area);
  }
  // The overlay once, after both eyes, where it was.
  ASSERT_EQ(stereo.Commands().size(), 5u);
  EXPECT_EQ(stereo.Viewports()[1].firstCommand + 2, 4u);
  EXPECT_EQ(stereo.Commands()[4].clip, std::nullopt);
  int blue = 0;
  for (const RenderVertex& v : stereo.Vertices()) blue += v.color == Color32{0, 0, 255, 255};
  EXPECT_EQ(blue, 4);

  // Each eye sees the marker near its half's middle, the left eye (to the left of the camera)
  // seeing it further right.
  const auto [left, right] = MarkerCentres();
  EXPECT_NEAR(left, 100, 30);
  EXPECT_NEAR(right, 300, 30);
  EXPECT_GT(left - 0, right - 200);

  camera->SetStereoTarget(Camera::StereoTarget::None);
  runtime.Tick();
  ExpectSameList(ui.LastDrawList(), mono);
}

TEST_F(StereoTest, APointerHitsTheMarkerThroughTheEyeWhoseHalfItIsIn) {
  runtime.Tick();
  const Graphic& dot = *marker->GetComponent<Image>();
  EXPECT_TRUE(RaycastProjected(dot, *camera, {200, 100}));  // mono: the screen's middle
  camera->SetStereoTarget(Camera::StereoTarget::Both);
  runtime.Tick();
  const auto [left, right] = MarkerCentres();
  EXPECT_TRUE(RaycastProjected(dot, *camera, {left, 100}));
  EXPECT_TRUE(RaycastProjected(dot, *camera, {right, 100}));
  EXPECT_FALSE(RaycastProjected(dot, *camera, {200, 100}));  // the right eye's left edge
  EXPECT_FALSE(RaycastProjected(dot, *camera, {20, 100}));
}

TEST_F(StereoTest, ADisabledStereoCameraLeavesTheFrameMono) {
  camera->SetStereoTarget(Camera::StereoTarget::Both);
  camera->SetEnabled(false);
  runtime.Tick();
  EXPECT_TRUE(ui.LastDrawList().Viewports().empty());
  EXPECT_EQ(Camera::StereoCamera(), nullptr);
}

}  // namespace
