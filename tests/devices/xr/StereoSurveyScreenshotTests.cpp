// The demo survey seen side by side: the shipped "Teyra_SurveyVR_S1_Prefab" taken from the pool
// as the look-around takes it, its 360 camera drawn to both eyes over an equirectangular test
// picture, in SDL's software renderer at 1280×720. The draw list holds the two eyes' viewports;
// the pixels are compared with the stored image (HALFDAY_UPDATE_SCREENSHOTS=1 rewrites it).
#include "core/pools/ObjectPoolManager.h"
#include "devices/settings/CameraManager.h"
#include "devices/survey/SurveyDeviceComponents.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UIComponents.h"
#include "screens/survey/SurveyVRPrefab.h"
#include "story/state/DialogueVariableManager.h"
#include "story/survey/SurveyWatchedManager.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "tests/story/state/StoryFixture.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Halfday;

namespace {

constexpr const char* kSurvey = "Teyra_SurveyVR_S1_Prefab";

// A grid every 30°, each quarter of the turn its own colour, lighter towards the zenith.
Engine::PixelImage GridPicture() {
  Engine::PixelImage image(720, 360);
  const std::uint8_t quarters[4][3] = {{200, 70, 70}, {70, 180, 70}, {70, 100, 210}, {210, 180, 60}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* p = image.At(x, y);
      const std::uint8_t* q = quarters[x * 4 / image.width];
      const bool grid = x % 60 < 2 || y % 60 < 2;
      const float shade = 0.5f + 0.5f * float(image.height - y) / float(image.height);
      for (int c = 0; c < 3; ++c) p[c] = grid ? 255 : static_cast<std::uint8_t>(float(q[c]) * shade);
      p[3] = 255;
    }
  return image;
}

std::filesystem::path Reference(const char* name) {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : HALFDAY_TEST_FIXTURES_DIR) / "screens" / name;
}

class StereoSurveyTest : public TestSupport::StoryTest {};

TEST_F(StereoSurveyTest, TheDemoSurveyIsDrawnOncePerEyeSideBySide) {
  auto run = std::make_unique<TestSupport::StoryRun>(_data, std::vector<std::string>{"0", "1", "2", "3", "7", "11"},
                                                     HALFDAY_TEST_ASSETS_DIR);
  run->StartDialogue();
  auto backend = std::make_unique<Engine::SdlBackend>(run->Runtime(), UiTests::SoftwareWindow(1280, 720));
  std::string error;
  ASSERT_TRUE(backend->Open(error)) << error;
  Engine::GameObject::Create("DialogueVariableManager")->AddComponent<DialogueVariableManager>();
  Engine::GameObject::Create("SurveyWatchedManager")->AddComponent<SurveyWatchedManager>();
  auto eye = Engine::GameObject::Create("CameraVR");
  auto camera = eye->AddComponent<Engine::Camera>();
  camera->SetClearMode(Engine::Camera::ClearMode::Sky);
  camera->SetStereoTarget(Engine::Camera::StereoTarget::Both);
  auto sky = std::make_shared<Engine::Material>("Sky");
  sky->SetTexture(backend->Renderer().CreateTexture(GridPicture()), "Teyra_SurveyVR_S1");
  sky->SetColor("_Tint", {1, 1, 1, 1});
  camera->SetSkyMaterial(sky);
  Engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>()->CameraVR = eye;
  Engine::RegisterUIComponents();
  RegisterSurveyDeviceComponents();
  RegisterSurveyScreenComponents();
  auto survey = Engine::LoadTemplate(kSurvey);
  ASSERT_TRUE(survey);
  ObjectPoolManager::Instance()->CreateAssetToPool(survey, kSurvey);
  run->Runtime().Tick(0.02);
  ASSERT_TRUE(ObjectPoolManager::Instance()->Get(kSurvey, RootName::GameObject));
  run->Runtime().TickFrames(100, 0.02);  // the markers have turned to the eye

  const Engine::DrawList& list = backend->UI().LastDrawList();
  ASSERT_EQ(list.Viewports().size(), 2u);
  EXPECT_EQ(list.Viewports()[0].area, (Engine::ClipRect{0, 0, 640, 720}));
  EXPECT_EQ(list.Viewports()[1].area, (Engine::ClipRect{640, 0, 1280, 720}));
  EXPECT_GE(list.Viewports()[0].commandCount, 2u);  // the sky and at least the marker ahead
  EXPECT_EQ(list.Viewports()[0].commandCount, list.Viewports()[1].commandCount);
  auto pixels = backend->Renderer().ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  TestSupport::MatchesReference(*pixels, Reference("survey-side-by-side.png"));

  backend.reset();
  survey.reset();
  run.reset();
}

}  // namespace
