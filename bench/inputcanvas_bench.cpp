// The virtual mouse's debug canvas over 20 back buttons and a touchscreen, its lines destroyed and
// made again every frame (target: under 0.5 ms a frame more than the reference), against the
// reference: the same frame of the same scene without the canvas.
#include "debug/inputcanvases/UIVirtualMouseDebugController.h"
#include "devices/input/RegisterBackButton.h"
#include "devices/input/VirtualMouse.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Engine;

// Builds one scene for both benchmarks and adds the debug canvas only when asked, so the
// difference between their times is what the canvas costs. MakeText makes the canvas's line
// template and its three fixed labels, which Frames assigns to the controller. Setup and two
// warm-up ticks come before the timed loop, where each iteration feeds new mouse and touch input
// and then ticks once.
Ref<Text> MakeText(const std::string& name, const Ref<GameObject>& parent, Vector2 at) {
  auto object = GameObject::Create(name, parent);
  auto rect = RectTransform::Ensure(*object);
  rect->SetAnchors({0, 0}, {0, 0});
  rect->SetSizeDelta({300, 16});
  rect->SetAnchoredPosition(at);
  return object->AddComponent<Text>();
}

// The loop's input depends only on the frame counter, so both variants see the same sequence of
// positions and touches.
void Frames(benchmark::State& state, bool withCanvas) {
  Log::SetStderrEnabled(false);
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
  Runtime runtime(options);
  NullRenderer renderer{800, 600};
  renderer.SetRecording(false);
  UISystem ui{runtime, &renderer};
  RegisterUIComponents();
  Screen::SetSize({800, 600});
  Input::InputSystem input;
  auto& mouse = input.AddDevice(Input::DeviceKind::Mouse);
  auto& touch = input.AddDevice(Input::DeviceKind::Touchscreen);
  input.AttachTo(runtime);
  auto eventObject = GameObject::Create("EventSystem");
  eventObject->AddComponent<EventSystem>();
  eventObject->AddComponent<InputSystemUIInputModule>();
  GameObject::Create("VirtualMouse")->AddComponent<Halfday::VirtualMouse>();
  auto screens = GameObject::Create("Screens");
  RectTransform::Ensure(*screens);
  screens->AddComponent<Canvas>();
  for (int i = 0; i < 20; ++i) {
    auto button = GameObject::Create("Back" + std::to_string(i), screens);
    RectTransform::Ensure(*button);
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    button->AddComponent<Halfday::RegisterBackButton>();
  }
  if (withCanvas) {
    auto object = GameObject::Create("VirtualMouseDebug");
    // Inactive until the template, both parents and the three texts are assigned, so the
    // controller is not switched on with some of its fields empty.
    object->SetActive(false);
    RectTransform::Ensure(*object);
    object->AddComponent<Canvas>();
    object->AddComponent<CanvasGroup>();
    auto canvas = object->AddComponent<Halfday::UIVirtualMouseDebugController>();
    auto templ = MakeText("Line", object, {0, 0});
    // The template's own active flag is off, so activating the canvas object below does not show
    // it as a line.
    templ->Owner().SetActive(false);
    canvas->_textTemplate = templ;
    canvas->_cacheBackButtonParent = GameObject::Create("BackButtons", object);
    canvas->_touchParent = GameObject::Create("Touches", object);
    RectTransform::Ensure(*canvas->_cacheBackButtonParent);
    RectTransform::Ensure(*canvas->_touchParent);
    canvas->_cursorStateText = MakeText("CursorState", object, {10, 580});
    canvas->_currentPositionText = MakeText("Position", object, {10, 560});
    canvas->_lastActionText = MakeText("LastAction", object, {10, 540});
    object->SetActive(true);
  }
  runtime.TickFrames(2);
  int frame = 0;
  for (auto _ : state) {
    // t climbs from 0 to 0.99 over 100 frames and starts again, which keeps the mouse on the 800
    // by 600 screen: frame 50 gives t = 0.5 and the position 350, 250.
    const float t = static_cast<float>(frame % 100) / 100.0f;
    input.SetVector(mouse, "position", {100 + t * 500, 200 + t * 100});
    // Five frames with the flag true, then five with it false, so touches keep starting and ending
    // during the run.
    input.SetTouch(touch, 0, frame % 10 < 5, {300 + t * 10, 300});
    runtime.Tick();
    ++frame;
  }
  // Runs while input, ui and renderer still exist: they are declared after the runtime, so they
  // are destroyed before it.
  runtime.Shutdown();
}

void BM_FrameWithVirtualMouseDebugCanvasOver20BackButtons(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_FrameWithVirtualMouseDebugCanvasOver20BackButtons)->Unit(benchmark::kMicrosecond);

void BM_ReferenceFrameWithoutTheCanvas(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_ReferenceFrameWithoutTheCanvas)->Unit(benchmark::kMicrosecond);

}  // namespace
