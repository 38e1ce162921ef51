// The survey view's costs at 1920×1080 over a 3840×1920 equirectangular frame: the sky's
// per-pixel remap on the worker pool (targets: at most 4 ms wall and 0.5 ms of the main
// thread's CPU a frame, as counters; beside it the same remap on the calling thread alone), a whole look-around frame with
// the sky, three markers on a world canvas and an overlay on the null renderer (at most 1 ms;
// the frame's upload is the video bench's), and the same frame in SDL's software renderer beside
// one full-screen textured quad of the same picture.
#include "bench/LookAroundScene.h"
#include "bench/ThreadCpuTime.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SkyRemap.h"
#include "engine/ui/ImageSprite.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace Engine;
using namespace LookAround;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void BM_SkyRemap1920x1080(benchmark::State& state) {
  Runtime runtime;  // its worker pool
  const bool pool = state.range(0) != 0;
  const PixelImage frame = Equirectangular();
  // Nearest over the whole view as SDL's software renderer samples; bilinear as GPU renderers
  // sample, no finer than the picture (their copy stretches it over the view).
  const SkySource source{frame.pixels.data(), frame.width, frame.height, state.range(1) != 0};
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kWidth) * kHeight * 4);
  CameraView view;
  view.Width = kWidth;
  view.Height = kHeight;
  using Clock = std::chrono::steady_clock;
  double wall = 0, mainThread = 0, pixels = 0;
  int frames = 0;
  for (auto _ : state) {
    ++frames;
    view.Rotation = Quaternion::Euler({std::fmod(frames * 0.7f, 120.0f) - 60, std::fmod(frames * 1.3f, 360.0f), 0});
    const auto start = Clock::now();
    const double cpu = BenchSupport::ThreadCpuMilliseconds();
    const CameraView filled = source.linear ? SkyRemap::AtPictureResolution(view, frame.height) : view;
    pixels = static_cast<double>(filled.Width) * filled.Height;
    SkyRemap::Fill(filled, source, {255, 255, 255, 255}, {screen.data(), kWidth * 4, false}, pool ? &runtime.Workers() : nullptr);
    mainThread += BenchSupport::ThreadCpuMilliseconds() - cpu;
    wall += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    benchmark::DoNotOptimize(screen.data());
  }
  state.counters["wall_ms"] = frames ? wall / frames : 0;
  state.counters["main_thread_ms"] = frames ? mainThread / frames : 0;
  state.counters["workers"] = pool ? runtime.Workers().ThreadCount() : 0;
  state.counters["pixels"] = pixels;
}
BENCHMARK(BM_SkyRemap1920x1080)->ArgNames({"pool", "linear"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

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
