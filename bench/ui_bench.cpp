// UI frame costs: a 500-widget screen laid out, raycast and turned into a draw list with the
// null renderer (target under 1 ms a frame), the same frame drawn by SDL's software renderer
// at 1280×720 (target under 8 ms), and a 40-line Thai subtitle shaped and wrapped the first
// time and then from the cache; the CPU blur of a 1080×2400 screen capture.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Engine;

namespace {

// 100 rows of five widgets: the row's background, three buttons and a label.
void BuildScreen() {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  auto list = GameObject::Create("List", canvas);
  RectTransform::Ensure(*list)->Stretch();
  auto vertical = list->AddComponent<VerticalLayoutGroup>();
  vertical->childForceExpandHeight = true;
  for (int r = 0; r < 100; ++r) {
    auto row = GameObject::Create("Row", list);
    row->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.15f, 1});
    auto horizontal = row->AddComponent<HorizontalLayoutGroup>();
    horizontal->spacing = 4;
    for (int b = 0; b < 3; ++b) {
      auto button = GameObject::Create("Button", row);
      auto image = button->AddComponent<Image>();
      button->AddComponent<Button>()->targetGraphic = image;
    }
    auto label = GameObject::Create("Label", row);
    auto text = label->AddComponent<Text>();
    text->SetFontSize(5);
    text->SetText("Row " + std::to_string(r));
  }
}

void PointerWander(int frame) {
  InputQueue::Global().PointerMove({static_cast<float>(frame * 7 % 1280), static_cast<float>(frame * 13 % 720)});
}

void BM_NullRendererFrame500Widgets(benchmark::State& state) {
  Runtime runtime;
  NullRenderer renderer(1280, 720);
  renderer.SetRecording(false);
  UISystem ui(runtime, &renderer);
  BuildScreen();
  runtime.TickFrames(2);
  int frame = 0;
  for (auto _ : state) {
    PointerWander(++frame);
    runtime.Tick();
  }
  state.counters["vertices"] = static_cast<double>(ui.LastDrawList().Vertices().size());
}
BENCHMARK(BM_NullRendererFrame500Widgets)->Unit(benchmark::kMicrosecond);

void BM_SoftwareRendererFrame500Widgets1280x720(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Runtime runtime;
  SdlWindowOptions options;
  options.SoftwareRenderer = true;
  SdlBackend backend(runtime, options);
  std::string error;
  if (!backend.Open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  BuildScreen();
  backend.Frame();
  backend.Frame();
  int frame = 0;
  for (auto _ : state) {
    PointerWander(++frame);
    backend.Frame();
  }
}
BENCHMARK(BM_SoftwareRendererFrame500Widgets1280x720)->Unit(benchmark::kMicrosecond);

std::string ThaiSubtitle() {
  const char* sentences[] = {"ฉันไปโรงเรียนทุกวัน", "คืนนี้ยาวนานมาก", "เขาไม่รู้ว่าจะต้องทำอย่างไรต่อไป",
                             "ประตูถูกล็อกจากด้านใน", "เราต้องออกไปจากที่นี่ก่อนเช้า"};
  std::string text;
  for (int i = 0; i < 40; ++i) {
    if (i > 0) text += "\n";
    text += sentences[i % 5];
  }
  return text;
}

TextRequest SubtitleRequest() {
  TextRequest request;
  request.text = ThaiSubtitle();
  request.language = "th";
  request.pixelSize = 28;
  request.wrapWidth = 900;  // wide enough that each sentence is one line
  return request;
}

void BM_ThaiSubtitleFirstShapeAndWrap(benchmark::State& state) {
  NullRenderer renderer;
  FontLibrary fonts;
  TextRequest request = SubtitleRequest();
  std::size_t lines = 0;
  for (auto _ : state) {
    TextEngine texts(&renderer, fonts);  // an empty cache each time
    auto block = texts.Layout(request);
    texts.Texture(request, *block);
    lines = block->lines.size();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ThaiSubtitleFirstShapeAndWrap)->Unit(benchmark::kMicrosecond);

void BM_ThaiSubtitleCached(benchmark::State& state) {
  NullRenderer renderer;
  FontLibrary fonts;
  TextEngine texts(&renderer, fonts);
  TextRequest request = SubtitleRequest();
  texts.Texture(request, *texts.Layout(request));
  for (auto _ : state) {
    auto block = texts.Layout(request);
    benchmark::DoNotOptimize(texts.Texture(request, *block));
  }
}
BENCHMARK(BM_ThaiSubtitleCached)->Unit(benchmark::kMicrosecond);

// A capture's blur at full size, and shrunk to half first (what a blurred backdrop needs).
void BM_CaptureBlur1080x2400(benchmark::State& state) {
  const int downscale = static_cast<int>(state.range(0));
  PixelImage capture(1080, 2400);
  for (std::size_t i = 0; i < capture.pixels.size(); ++i) capture.pixels[i] = static_cast<std::uint8_t>(i * 31);
  for (auto _ : state) {
    PixelImage image = ScreenCapture::Downscale(capture, downscale);
    BoxBlur(image, 8 / downscale);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_CaptureBlur1080x2400)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
