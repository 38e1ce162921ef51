// World-space canvases through their camera: where a marker lands and whether the pointer hits
// it (ahead, behind, at the edge, across the eye's plane), the order against other world
// canvases and the overlays, and the camera's kept angles and its sky.
#include "engine/kernel/SceneData.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/RenderTextures.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/WorldCanvas.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/LogCapture.h"

#include <cmath>

using namespace Engine;

namespace {

constexpr float kPi = 3.14159265358979f;

class WorldCanvasTest : public UiTest::UiFixture {
 protected:
  WorldCanvasTest() {
    auto eye = GameObject::Create("Eye");
    camera = eye->AddComponent<Camera>();
    events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  }

  // A canvas of 100 × 100 units at a hundredth scale: one world unit square, centred on `at`.
  Ref<Image> MakeMarker(const std::string& name, Vector3 at, Vector3 euler = {}, Vector2 size = {100, 100}) {
    auto object = GameObject::Create(name);
    auto rect = RectTransform::Ensure(*object);
    auto canvas = object->AddComponent<Canvas>();
    canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
    canvas->SetWorldCamera(camera);
    object->AddComponent<GraphicRaycaster>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition({at.x, at.y});  // a root world canvas's x and y
    object->LocalTransform().LocalPosition.z = at.z;
    object->LocalTransform().LocalRotation = Quaternion::Euler(euler);
    object->LocalTransform().LocalScale = {0.01f, 0.01f, 0.01f};
    auto face = GameObject::Create(name + "-face", object);
    RectTransform::Ensure(*face)->Stretch();
    return face->AddComponent<Image>();
  }

  void Frame() { runtime.Tick(1.0f / 60); }

  // The screen bounds of what was drawn with the given colour.
  std::optional<ClipRect> DrawnBounds(Color32 color) const {
    std::optional<ClipRect> out;
    for (const RenderVertex& v : ui.LastDrawList().Vertices()) {
      if (!(v.color == color)) continue;
      if (!out) out = ClipRect{v.position.x, v.position.y, v.position.x, v.position.y};
      out->xMin = std::min(out->xMin, v.position.x);
      out->yMin = std::min(out->yMin, v.position.y);
      out->xMax = std::max(out->xMax, v.position.x);
      out->yMax = std::max(out->yMax, v.position.y);
    }
    return out;
  }

  GameObject* Hit(Vector2 screen) const {
    auto hits = events->RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().gameObject;
  }

  Ref<Camera> camera;
  Ref<EventSystem> events;
};

}  // namespace

TEST_F(WorldCanvasTest, MarkersLandAndAreHitWhereTheCameraSeesThem) {
  // 800 × 600 at 60°: the right edge at depth 5 is 5 · tan 30° · 4/3 to the side.
  const float edge = 5 * std::tan(kPi / 6) * 4.0f / 3.0f;
  const float unit = 300 / (5 * std::tan(kPi / 6));  // pixels per world unit at depth 5
  struct Case {
    const char* name;
    Vector3 cameraEuler;
    Vector3 at;
    Vector3 markerEuler;
    std::optional<ClipRect> drawn;  // nullopt: nothing drawn
    Vector2 probe;
    bool hit;
  } cases[] = {
      {"ahead", {}, {0, 0, 5}, {}, ClipRect{400 - unit / 2, 300 - unit / 2, 400 + unit / 2, 300 + unit / 2}, {400, 300}, true},
      {"ahead, the pointer beside it", {}, {0, 0, 5}, {}, ClipRect{400 - unit / 2, 300 - unit / 2, 400 + unit / 2, 300 + unit / 2}, {400 + unit, 300}, false},
      {"behind", {}, {0, 0, -5}, {}, std::nullopt, {400, 300}, false},
      {"behind, seen after a half turn", {0, 180, 0}, {0, 0, -5}, {0, 180, 0}, ClipRect{400 - unit / 2, 300 - unit / 2, 400 + unit / 2, 300 + unit / 2}, {400, 300}, true},
      {"at the right edge", {}, {edge, 0, 5}, {}, ClipRect{800 - unit / 2, 300 - unit / 2, 800 + unit / 2, 300 + unit / 2}, {799, 300}, true},
      {"at the right edge, the pointer inside the view only", {}, {edge, 0, 5}, {}, ClipRect{800 - unit / 2, 300 - unit / 2, 800 + unit / 2, 300 + unit / 2}, {400, 300}, false},
      {"up, the camera pitched up to it", {-30, 0, 0}, {0, 2.5f, 5 * std::cos(kPi / 6)}, {-30, 0, 0}, ClipRect{400 - unit / 2, 300 - unit / 2, 400 + unit / 2, 300 + unit / 2}, {400, 300}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera->SetEulerAngles(c.cameraEuler);
    auto marker = MakeMarker(c.name, c.at, c.markerEuler);
    marker->SetColor({1, 0, 0, 1});
    Frame();
    const auto drawn = DrawnBounds({255, 0, 0, 255});
    ASSERT_EQ(drawn.has_value(), c.drawn.has_value());
    if (drawn) {
      EXPECT_NEAR(drawn->xMin, c.drawn->xMin, 0.5f);
      EXPECT_NEAR(drawn->xMax, c.drawn->xMax, 0.5f);
      EXPECT_NEAR(drawn->yMin, c.drawn->yMin, 0.5f);
      EXPECT_NEAR(drawn->yMax, c.drawn->yMax, 0.5f);
    }
    EXPECT_EQ(Hit(c.probe), c.hit ? &marker->Owner() : nullptr);
    GameObject::DestroyImmediate(marker->Owner().ParentRef());
  }
}

TEST_F(WorldCanvasTest, AMarkerAcrossTheEyesPlaneIsClippedAtTheNearPlane) {
  // A long strip along z beside the eye: half of it is behind; what is drawn stays finite and on
  // the right of the screen, and the part ahead is hit.
  auto strip = MakeMarker("Strip", {2, 0, 0}, {0, 90, 0}, {2000, 100});
  strip->SetColor({0, 1, 0, 1});
  Frame();
  const auto drawn = DrawnBounds({0, 255, 0, 255});
  ASSERT_TRUE(drawn);
  for (const RenderVertex& v : ui.LastDrawList().Vertices())
    ASSERT_TRUE(std::isfinite(v.position.x) && std::fabs(v.position.x) < 1e5f);
  EXPECT_GT(drawn->xMin, 400);
  EXPECT_EQ(Hit({700, 300}), &strip->Owner());
  EXPECT_EQ(Hit({100, 300}), nullptr);
}

TEST_F(WorldCanvasTest, WorldCanvasesDrawFarthestFirstUnderTheOverlays) {
  auto overlay = MakeCanvas("Overlay", -100);
  auto badge = MakeImage("Badge", overlay, {380, 280, 40, 40}, {0, 0, 1, 1});
  auto near = MakeMarker("Near", {0, 0, 5});
  near->SetColor({0, 1, 0, 1});
  auto far = MakeMarker("Far", {0, 0, 10});  // made after, so its walk order is later
  far->SetColor({1, 0, 0, 1});
  Frame();
  std::vector<Color32> order;
  const DrawList& list = ui.LastDrawList();
  for (std::uint32_t index : list.Indices()) {
    const Color32 c = list.Vertices()[index].color;
    if (order.empty() || !(order.back() == c)) order.push_back(c);
  }
  const std::vector<Color32> expected{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(Hit({400, 300}), &badge->Owner());  // the overlay is on top
  EXPECT_EQ(Hit({400 + 40, 300}), &near->Owner());  // the nearer marker covers the farther
  // A camera switched off leaves the canvas laid out as an overlay again.
  camera->SetEnabled(false);
  Frame();
  EXPECT_EQ(far->GetCanvas()->ProjectingCamera(), nullptr);
}

TEST_F(WorldCanvasTest, TheCameraKeepsItsAnglesAsSet) {
  // Read back from the rotation, 90° pitch would fold the yaw into the roll.
  const Vector3 set{90, 30, 0};
  camera->SetEulerAngles(set);
  EXPECT_EQ(camera->EulerAngles(), set);
  const Vector3 forward = camera->Owner().Rotation().Rotate({0, 0, 1});
  EXPECT_NEAR(forward.y, -1, 1e-5f);
  // Turned by something else, the angles follow the object.
  camera->Owner().LocalTransform().LocalRotation = Quaternion::Euler({10, 20, 0});
  const Vector3 now = camera->EulerAngles();
  EXPECT_NEAR(now.x, 10, 1e-3f);
  EXPECT_NEAR(now.y, 20, 1e-3f);
  // Nonsense is refused.
  TestSupport::LogCapture log;
  camera->SetEulerAngles({std::nanf(""), 0, 0});
  EXPECT_NEAR(camera->EulerAngles().x, 10, 1e-3f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "non-finite"));
  camera->SetFieldOfView(0);
  EXPECT_EQ(camera->FieldOfView(), 1);
}

TEST_F(WorldCanvasTest, TheSkyShowsItsTextureTintedOrBlackWithOneLogLine) {
  TestSupport::LogCapture log;
  Frame();
  EXPECT_TRUE(ui.LastDrawList().Commands().empty());  // a colour clear draws no sky
  camera->SetClearMode(Camera::ClearMode::Sky);
  auto material = std::make_shared<Material>("Sky");
  material->SetColor("_Tint", {0, 0, 0, 1});
  material->SetTexture(0, "Teyra_SurveyVR_S1");
  camera->SetSkyMaterial(material);
  auto skyColours = [&] {
    std::vector<std::pair<TextureId, Color32>> seen;
    const DrawList& list = ui.LastDrawList();
    for (const DrawCommand& command : list.Commands()) {
      EXPECT_GE(command.sky, 0);
      if (command.sky >= 0) seen.push_back({command.texture, list.Skies()[static_cast<std::size_t>(command.sky)].tint});
    }
    return seen;
  };
  const std::vector<std::pair<TextureId, Color32>> black{{0, Color32{0, 0, 0, 255}}};
  Frame();
  EXPECT_EQ(skyColours(), black);
  Frame();
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Teyra_SurveyVR_S1"));
  // A texture the renderer does not know: black, one more line.
  material->SetTexture(99, "Teyra_SurveyVR_S1");
  Frame();
  Frame();
  EXPECT_EQ(skyColours(), black);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  // A real one, tinted.
  PixelImage picture;
  picture.width = 8;
  picture.height = 4;
  picture.pixels.assign(8 * 4 * 4, 255);
  const TextureId texture = renderer.CreateTexture(picture);
  material->SetTexture(texture, "Teyra_SurveyVR_S1");
  material->SetColor("_Tint", {1, 0.5f, 0, 1});
  Frame();
  const std::vector<std::pair<TextureId, Color32>> tinted{{texture, Color32{255, 128, 0, 255}}};
  EXPECT_EQ(skyColours(), tinted);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// The sky reads a render texture by the name in its material, as the 360 clip's player draws
// into it: black with one line naming it until a clip has made it, then that texture; the
// registry gives the same texture again, a new one at another size, none to another renderer.
TEST_F(WorldCanvasTest, TheSkyReadsTheRenderTextureItsMaterialNames) {
  TestSupport::LogCapture log;
  camera->SetClearMode(Camera::ClearMode::Sky);
  auto material = std::make_shared<Material>("Sky");
  material->SetTextureName("Textures/SurveySkyTexture");
  camera->SetSkyMaterial(material);
  auto skyTextures = [&] {
    std::vector<TextureId> seen;
    for (const DrawCommand& command : ui.LastDrawList().Commands()) seen.push_back(command.texture);
    return seen;
  };
  Frame();
  Frame();
  EXPECT_EQ(skyTextures(), std::vector<TextureId>{0});
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Textures/SurveySkyTexture"));

  const TextureId made = RenderTextures::Acquire(renderer, "Textures/SurveySkyTexture", 64, 32);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(renderer.TextureSize(made), (Vector2{64, 32}));
  EXPECT_EQ(RenderTextures::Acquire(renderer, "Textures/SurveySkyTexture", 64, 32), made);
  Frame();
  EXPECT_EQ(skyTextures(), std::vector<TextureId>{made});
  EXPECT_EQ(log.Count(LogLevel::Error), 1);

  const TextureId larger = RenderTextures::Acquire(renderer, "Textures/SurveySkyTexture", 128, 64);
  EXPECT_EQ(renderer.TextureSize(larger), (Vector2{128, 64}));
  EXPECT_EQ(RenderTextures::Find(renderer, "Textures/SurveySkyTexture"), larger);
  EXPECT_EQ(renderer.TextureSize(made), (Vector2{0, 0})) << "the old size is let go";
  NullRenderer other;
  EXPECT_EQ(RenderTextures::Find(other, "Textures/SurveySkyTexture"), 0u);
  EXPECT_EQ(RenderTextures::Find(renderer, "Textures/Other"), 0u);
}

// Scene data places a world canvas by its anchored position before its camera is set (the
// survey template's canvases find theirs when they wake): at the root or under a plain parent it
// still stands there once drawn through the camera.
TEST_F(WorldCanvasTest, TheAnchoredPositionSetBeforeTheCameraPlacesTheCanvas) {
  const float unit = 300 / (5 * std::tan(kPi / 6));  // pixels per world unit at depth 5
  for (const bool underPlainParent : {false, true}) {
    SCOPED_TRACE(underPlainParent ? "under a plain parent" : "at the root");
    auto place = GameObject::Create("Place");
    place->LocalTransform().LocalPosition = {0, 0, 5};
    auto object = GameObject::Create("Marker", underPlainParent ? place : nullptr);
    auto rect = RectTransform::Ensure(*object);
    auto canvas = object->AddComponent<Canvas>();
    canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
    rect->SetSizeDelta({100, 100});
    rect->SetAnchoredPosition({1, 0});
    if (!underPlainParent) object->LocalTransform().LocalPosition.z = 5;
    object->LocalTransform().LocalScale = {0.01f, 0.01f, 0.01f};
    canvas->SetWorldCamera(camera);
    auto face = GameObject::Create("Face", object);
    RectTransform::Ensure(*face)->Stretch();
    face->AddComponent<Image>()->SetColor({0, 1, 0, 1});
    Frame();
    const auto drawn = DrawnBounds({0, 255, 0, 255});
    ASSERT_TRUE(drawn);
    EXPECT_NEAR((drawn->xMin + drawn->xMax) / 2, 400 + unit, 0.5f) << "one unit to the right";
    EXPECT_NEAR((drawn->yMin + drawn->yMax) / 2, 300, 0.5f);
    GameObject::DestroyImmediate(object);
    GameObject::DestroyImmediate(place);
  }
}

TEST_F(WorldCanvasTest, AMarkerIsPressedThroughItsRay) {
  camera->SetEulerAngles({0, 90, 0});
  auto marker = MakeMarker("Marker", {5, 0, 0}, {0, 90, 0});
  auto button = marker->Owner().AddComponent<Button>();
  button->targetGraphic = marker;
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Frame();
  events->PointerDown(0, {400, 300});
  events->PointerUp(0, {400, 300});
  EXPECT_EQ(clicks, 1);
  // Turned away, the same pointer finds nothing.
  camera->SetEulerAngles({0, 0, 0});
  Frame();
  events->PointerDown(0, {400, 300});
  events->PointerUp(0, {400, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(WorldCanvasTest, SceneDataNamesTheCameraAndClonesKeepTheirOwn) {
  RegisterUIComponents();
  const char* kTemplate = R"({"objects": [{
    "name": "Survey",
    "children": [
      {"name": "CameraVR", "id": "eye", "components": [
        {"type": "Engine.Camera", "fields": {"fieldOfView": 75, "clearFlags": 1, "cameraType": 1,
                                            "skyMaterial": {"name": "Sky", "colors": {"_Tint": [0, 0, 0, 1]}}}}]},
      {"name": "Markers", "components": [
        {"type": "Engine.RectTransform", "fields": {"sizeDelta": [100, 100]}},
        {"type": "Engine.Canvas", "fields": {"renderMode": 2, "worldCamera": {"ref": "eye"}}}]},
      {"name": "Odd", "components": [{"type": "Engine.Camera", "fields": {"clearFlags": 7}}]}
    ]
  }]})";
  TestSupport::LogCapture log;
  auto roots = SceneData::Build(nlohmann::json::parse(kTemplate), "survey.json", ComponentRegistry::Global());
  ASSERT_EQ(roots.size(), 1u);
  auto clone = Instantiate(roots[0]);
  ASSERT_TRUE(clone);
  auto eye = clone->Children()[0]->GetComponent<Camera>();
  ASSERT_TRUE(eye);
  EXPECT_EQ(eye->FieldOfView(), 75);
  EXPECT_EQ(eye->GetClearMode(), Camera::ClearMode::Sky);
  EXPECT_EQ(eye->GetType(), Camera::Type::HeadMounted);
  ASSERT_TRUE(eye->SkyMaterial());
  EXPECT_EQ(eye->SkyMaterial()->GetColor("_Tint"), (Color{0, 0, 0, 1}));
  auto canvas = clone->Children()[1]->GetComponent<Canvas>();
  EXPECT_EQ(canvas->WorldCamera(), eye);
  EXPECT_EQ(canvas->ProjectingCamera(), eye.get());
  EXPECT_EQ(clone->Children()[2]->GetComponent<Camera>()->GetClearMode(), Camera::ClearMode::SolidColor);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown clear mode 7"));
  GameObject::DestroyImmediate(roots[0]);
}
