// The side-by-side view's cost in SDL's software renderer at 1280×720: the look-around scene
// (the sky over a 3840×1920 equirectangular picture, three markers on a world canvas and an
// overlay) drawn mono and drawn once per eye, frames of each taken in turn in the same run.
// Targets: a stereo frame under 8 ms and at most twice the mono frame ("stereo_to_mono"). The
// machine's fill rate for reference: the same picture once over the whole window.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageSprite.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace Engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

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

struct Window {
  Runtime runtime;
  std::unique_ptr<SdlBackend> backend;
  Ref<Camera> camera;
  bool Open(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlWindowOptions options;
    options.Width = kWidth;
    options.Height = kHeight;
    options.SoftwareRenderer = true;
    backend = std::make_unique<SdlBackend>(runtime, options);
    std::string error;
    if (!backend->Open(error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    camera = BuildLookAround(backend->Renderer().CreateTexture(Equirectangular()));
    backend->Frame();
    return true;
  }
};

void BM_StereoFrameSoftware1280x720(benchmark::State& state) {
  Window window;
  if (!window.Open(state)) return;
  window.camera->SetStereoTarget(Camera::StereoTarget::Both);
  int frame = 0;
  for (auto _ : state) {
    Turn(*window.camera, ++frame);
    window.backend->Frame();
  }
}
BENCHMARK(BM_StereoFrameSoftware1280x720)->Unit(benchmark::kMillisecond);

// Mono and stereo frames of the same scene in turn, ten of each per iteration; the counters are
// each kind's mean frame and their ratio.
void BM_StereoAgainstMonoSoftware1280x720(benchmark::State& state) {
  Window window;
  if (!window.Open(state)) return;
  using Clock = std::chrono::steady_clock;
  double mono = 0, stereo = 0;
  int frame = 0, frames = 0;
  for (auto _ : state) {
    for (const auto target : {Camera::StereoTarget::None, Camera::StereoTarget::Both}) {
      window.camera->SetStereoTarget(target);
      const auto start = Clock::now();
      for (int i = 0; i < 10; ++i) {
        Turn(*window.camera, ++frame);
        window.backend->Frame();
      }
      (target == Camera::StereoTarget::None ? mono : stereo) +=
          std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    frames += 10;
  }
  state.counters["mono_ms"] = mono / frames;
  state.counters["stereo_ms"] = stereo / frames;
  state.counters["stereo_to_mono"] = mono > 0 ? stereo / mono : 0;
}
BENCHMARK(BM_StereoAgainstMonoSoftware1280x720)->Unit(benchmark::kMillisecond);

void BM_FullScreenQuadSoftware1280x720(benchmark::State& state) {
  Window window;
  if (!window.Open(state)) return;
  window.camera->SetClearMode(Camera::ClearMode::SolidColor);
  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  auto picture = GameObject::Create("Picture", canvas);
  RectTransform::Ensure(*picture)->Stretch();
  auto image = picture->AddComponent<Image>();
  image->SetSprite(CreateSpriteFromImage(Equirectangular(), "Survey"));
  int frame = 0;
  for (auto _ : state) {
    image->SetColor({1, 1, 1, frame++ % 2 ? 1.0f : 0.99f});  // something changes each frame
    window.backend->Frame();
  }
}
BENCHMARK(BM_FullScreenQuadSoftware1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
