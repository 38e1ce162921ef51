// The survey view's costs at 1920×1080 over a 3840×1920 equirectangular frame: the sky's
// projection into its draw list (target at most 0.2 ms a frame), a whole look-around frame with
// the sky, three markers on a world canvas and an overlay on the null renderer (at most 1 ms;
// the frame's upload is the video bench's), and the same frame in SDL's software renderer beside
// one full-screen textured quad of the same picture.
#include "bench/LookAroundScene.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SkySphere.h"
#include "engine/ui/ImageSprite.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace Engine;
using namespace LookAround;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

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

void BM_LookAroundFrameSoftware1920x1080(benchmark::State& state) {
  Runtime runtime;
  std::unique_ptr<SdlBackend> backend;
  if (!OpenSoftware(runtime, backend, kWidth, kHeight, state)) return;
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
  if (!OpenSoftware(runtime, backend, kWidth, kHeight, state)) return;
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
