// The side-by-side view's cost in SDL's software renderer at 1280×720: the look-around scene
// (the sky over a 3840×1920 equirectangular picture, three markers on a world canvas and an
// overlay) drawn mono and drawn once per eye, frames of each taken in turn in the same run.
// Targets: a stereo frame under 8 ms and at most twice the mono frame ("stereo_to_mono"). The
// machine's fill rate for reference: the same picture once over the whole window.
#include "bench/LookAroundScene.h"
#include "engine/ui/ImageSprite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace Engine;
using namespace LookAround;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Window {
  Runtime runtime;
  std::unique_ptr<SdlBackend> backend;
  Ref<Camera> camera;
  bool Open(benchmark::State& state) {
    if (!OpenSoftware(runtime, backend, kWidth, kHeight, state)) return false;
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
