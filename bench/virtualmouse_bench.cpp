// The virtual mouse and the UI input module over 200 buttons, with the mouse, the stick, a
// touch and the d-pad changing every frame (target: under 0.1 ms a frame more than the
// reference), against the reference: the same frame of the same scene without either.
#include "devices/input/VirtualMouse.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Engine;

// Both benchmarks build this scene and feed it the same device changes; the flag adds only the
// input module and the VirtualMouse object. The cost of writing the input is thus in both timings
// and drops out of their difference.
void Frames(benchmark::State& state, bool withVirtualMouse) {
  Log::SetStderrEnabled(false);
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
  Runtime runtime(options);
  NullRenderer renderer{800, 600};
  UISystem ui{runtime, &renderer};
  Screen::SetSize({800, 600});
  Input::InputSystem input;
  auto& keyboard = input.AddDevice(Input::DeviceKind::Keyboard);
  auto& mouse = input.AddDevice(Input::DeviceKind::Mouse);
  auto& touch = input.AddDevice(Input::DeviceKind::Touchscreen);
  auto& pad = input.AddDevice(Input::DeviceKind::Gamepad);
  input.AttachTo(runtime);
  auto eventObject = GameObject::Create("EventSystem");
  eventObject->AddComponent<EventSystem>();
  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  for (int i = 0; i < 200; ++i) {
    auto button = GameObject::Create("Button" + std::to_string(i), canvas);
    auto rect = RectTransform::Ensure(*button);
    // A grid of 20 columns and 10 rows, placed from one corner of the canvas. Button 45 is column
    // 5, row 2, so it sits at (220, 80), and the last, 199, at (780, 290). Steps of 40 by 30
    // against a size of 36 by 20 keep the buttons from overlapping.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetSizeDelta({36, 20});
    rect->SetAnchoredPosition({20.0f + 40 * (i % 20), 20.0f + 30 * (i / 20)});
    button->AddComponent<Image>();
    button->AddComponent<Button>();
  }
  if (withVirtualMouse) {
    eventObject->AddComponent<InputSystemUIInputModule>();
    GameObject::Create("VirtualMouse")->AddComponent<Halfday::VirtualMouse>();
  }
  // Two frames run untimed, so work done only when the scene first appears stays out of the
  // measurement.
  runtime.TickFrames(2);
  int frame = 0;
  for (auto _ : state) {
    // t climbs from 0 to 0.99 and starts again every 100 frames. At frame 50 it is 0.5, which puts
    // the mouse at (350, 250) and the stick at (0.5, 0.5).
    const float t = static_cast<float>(frame % 100) / 100.0f;
    const bool on = frame % 2 == 0;
    input.SetVector(mouse, "position", {100 + t * 500, 200 + t * 100});
    input.SetButton(keyboard, "w", on);
    // The on/off inputs have periods of 2, 10, 20 and 30 frames, so they are all on together at
    // frame 0 and every 60th frame after it.
    input.SetTouch(touch, 0, frame % 10 == 0, {300 + t * 10, 300});
    input.SetVector(pad, "leftStick", {t, 1 - t});
    input.SetButton(pad, "dpad/down", frame % 20 == 0);
    input.SetButton(pad, "buttonSouth", frame % 30 == 0);
    runtime.Tick();
    ++frame;
  }
  // Called while input, ui and renderer still exist: as later locals they are destroyed before
  // runtime.
  runtime.Shutdown();
}

void BM_FrameWithVirtualMouseAndModuleOver200Buttons(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_FrameWithVirtualMouseAndModuleOver200Buttons)->Unit(benchmark::kMicrosecond);

void BM_ReferenceFrameOver200ButtonsWithoutThem(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_ReferenceFrameOver200ButtonsWithoutThem)->Unit(benchmark::kMicrosecond);

}  // namespace
