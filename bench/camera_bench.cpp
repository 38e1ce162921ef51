// The survey view's costs at 1920×1080 over a 3840×1920 equirectangular frame: the sky's
// projection into its draw list (target at most 0.2 ms a frame), a whole look-around frame with
// the sky, three markers on a world canvas and an overlay on the null renderer (at most 1 ms;
// the frame's upload is the video bench's), and the same frame in SDL's software renderer beside
// one full-screen textured quad of the same picture.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SkySphere.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageSprite.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace Engine;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

PixelImage Equirectangular() {
  PixelImage image(3840, 1920);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* p = image.At(x, y);
      const bool line = x % 160 < 4 || y % 160 < 4;
      p[0] = line ? 255 : static_cast<std::uint8_t>(x * 255 / image.width);
      p[1] = line ? 255 : static_cast<std::uint8_t>(y * 255 / image.height);
      p[2] = line ? 255 : 96;
      p[3] = 255;
    }
  return image;
}

// The look-around scene: the camera on the sky, three markers on one world canvas, an overlay.
Ref<Camera> BuildLookAround(TextureId frame) {
  auto eye = GameObject::Create("CameraVR");
  auto camera = eye->AddComponent<Camera>();
  camera->SetClearMode(Camera::ClearMode::Sky);
  auto sky = std::make_shared<Material>("Sky");
  sky->SetTexture(frame, "Teyra_SurveyVR_S1");
  sky->SetColor("_Tint", {1, 1, 1, 1});
  camera->SetSkyMaterial(sky);

  auto world = GameObject::Create("World");
  RectTransform::Ensure(*world)->SetSizeDelta({0, 0});
  auto canvas = world->AddComponent<Canvas>();
  canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
  canvas->SetWorldCamera(camera);
  world->AddComponent<GraphicRaycaster>();
  const Vector3 places[3] = {{0, 0, 5}, {4, 1, 3}, {-3, -1, 4}};
  for (const Vector3& at : places) {
    auto marker = GameObject::Create("Marker", world);
    auto rect = RectTransform::Ensure(*marker);
    rect->SetSizeDelta({100, 100});
    rect->SetAnchoredPosition({at.x, at.y});
    marker->LocalTransform().LocalPosition.z = at.z;
    marker->LocalTransform().LocalScale = {0.01f, 0.01f, 0.01f};
    marker->AddComponent<Image>()->SetColor({1, 0.8f, 0.2f, 1});
  }

  auto overlay = GameObject::Create("Overlay");
  RectTransform::Ensure(*overlay);
  overlay->AddComponent<Canvas>()->SetSortingOrder(10);
  auto button = GameObject::Create("Leave", overlay);
  auto rect = RectTransform::Ensure(*button);
  rect->SetAnchors({1, 0}, {1, 0});
  rect->SetSizeDelta({240, 90});
  rect->SetAnchoredPosition({-160, 80});
  button->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.1f, 0.8f});
  return camera;
}

void Turn(Camera& camera, int frame) {
  camera.SetEulerAngles({std::fmod(frame * 0.7f, 120.0f) - 60, std::fmod(frame * 1.3f, 360.0f), 0});
}

void BM_SkyProjection1920x1080(benchmark::State& state) {
  SkySphere sky;
  CameraView view;
  view.Width = kWidth;
  view.Height = kHeight;
  DrawList list;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    view.Rotation = Quaternion::Euler({std::fmod(frame * 0.7f, 120.0f) - 60, std::fmod(frame * 1.3f, 360.0f), 0});
    list.Clear();
    sky.Build(view, 1, {1, 1, 1, 1}, list);
    benchmark::DoNotOptimize(list.Vertices().data());
  }
  state.counters["triangles"] = static_cast<double>(list.Indices().size() / 3);
}
BENCHMARK(BM_SkyProjection1920x1080)->Unit(benchmark::kMicrosecond);

void BM_LookAroundFrameNullRenderer(benchmark::State& state) {
  Runtime runtime;
  NullRenderer renderer(kWidth, kHeight);
  renderer.SetRecording(false);
  UISystem ui(runtime, &renderer);
  auto camera = BuildLookAround(renderer.CreateTexture(Equirectangular()));
  runtime.TickFrames(2);
  int frame = 0;
  for (auto _ : state) {
    Turn(*camera, ++frame);
    runtime.Tick();
  }
  state.counters["vertices"] = static_cast<double>(ui.LastDrawList().Vertices().size());
}
BENCHMARK(BM_LookAroundFrameNullRenderer)->Unit(benchmark::kMicrosecond);

bool OpenSoftware(Runtime& runtime, std::unique_ptr<SdlBackend>& backend, benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindowOptions options;
  options.Width = kWidth;
  options.Height = kHeight;
  options.SoftwareRenderer = true;
  backend = std::make_unique<SdlBackend>(runtime, options);
  std::string error;
  if (backend->Open(error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

void BM_LookAroundFrameSoftware1920x1080(benchmark::State& state) {
  Runtime runtime;
  std::unique_ptr<SdlBackend> backend;
  if (!OpenSoftware(runtime, backend, state)) return;
  auto sprite = CreateSpriteFromImage(Equirectangular(), "Survey");
  auto camera = BuildLookAround(sprite ? sprite->texture : 0);
  backend->Frame();
  int frame = 0;
  for (auto _ : state) {
    Turn(*camera, ++frame);
    backend->Frame();
  }
}
BENCHMARK(BM_LookAroundFrameSoftware1920x1080)->Unit(benchmark::kMillisecond);

// The reference: the same picture once over the whole screen.
void BM_FullScreenQuadSoftware1920x1080(benchmark::State& state) {
  Runtime runtime;
  std::unique_ptr<SdlBackend> backend;
  if (!OpenSoftware(runtime, backend, state)) return;
  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  auto picture = GameObject::Create("Picture", canvas);
  RectTransform::Ensure(*picture)->Stretch();
  picture->AddComponent<Image>()->SetSprite(CreateSpriteFromImage(Equirectangular(), "Survey"));
  backend->Frame();
  int frame = 0;
  for (auto _ : state) {
    // Something changes each frame, as in the look-around.
    picture->GetComponent<Image>()->SetColor({1, 1, 1, frame++ % 2 ? 1.0f : 0.99f});
    backend->Frame();
  }
}
BENCHMARK(BM_FullScreenQuadSoftware1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
