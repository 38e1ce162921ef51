// The input system's frame with the four maps of the shipped asset enabled while a mouse, keys,
// two touches and a pad change (target: under 0.1 ms a frame), the same with the UI input
// module driving an event system over 200 buttons from those actions (target: under 0.1 ms),
// and 1,000 SDL events dispatched through the SDL feed into it and applied (target: under
// 1 ms); beside them, the same control changes written straight to the devices, the floor
// without actions.
#include "engine/backends/sdl/SdlInput.h"
#include "engine/input/InputActionReference.h"
#include "engine/input/InputAssetReader.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::shared_ptr<Engine::Input::InputActionAsset> Asset() {
  std::shared_ptr<Engine::Input::InputActionAsset> asset =
      Engine::Input::LoadInputActionAsset(HALFDAY_BENCH_ASSETS_DIR "/input/VirtualMouseInput.json");
  if (asset) asset->Enable();
  return asset;
}

// A mouse, keys, two touches and a pad, all changing every frame.
class ChangingDevices {
 public:
  explicit ChangingDevices(Engine::Input::InputSystem& input)
      : _input(input),
        _keyboard(input.AddDevice(Engine::Input::DeviceKind::Keyboard)),
        _mouse(input.AddDevice(Engine::Input::DeviceKind::Mouse)),
        _touch(input.AddDevice(Engine::Input::DeviceKind::Touchscreen)),
        _pad(input.AddDevice(Engine::Input::DeviceKind::Gamepad)) {}

  void Change(int frame) {
    const float t = static_cast<float>(frame % 100) / 100.0f;
    const bool on = frame % 2 == 0;
    _input.SetVector(_mouse, "position", {100 + t * 500, 200 + t * 100});
    _input.SetButton(_keyboard, "w", on);
    _input.SetButton(_keyboard, "d", !on);
    _input.SetTouch(_touch, 0, true, {300 + t * 10, 300});
    _input.SetTouch(_touch, 1, on, {500 - t * 10, 300});
    _input.SetVector(_pad, "leftStick", {t, 1 - t});
    _input.SetVector(_pad, "rightStick", {-t, t});
    _input.SetAxis(_pad, "rightTrigger", t);
    _input.SetButton(_pad, "buttonSouth", on);
  }

 private:
  Engine::Input::InputSystem& _input;
  Engine::Input::InputDevice& _keyboard;
  Engine::Input::InputDevice& _mouse;
  Engine::Input::InputDevice& _touch;
  Engine::Input::InputDevice& _pad;
};

void BM_InputFrameFourMapsEveryDeviceChanging(benchmark::State& state) {
  Engine::Input::InputSystem input;
  auto asset = Asset();
  if (!asset) return state.SkipWithError("no asset");
  input.AddAsset(asset);
  ChangingDevices devices(input);
  int calls = 0;
  input.ActionChange.Add([&](const Engine::Input::ActionContext&) { ++calls; });
  input.Update();
  int frame = 0;
  for (auto _ : state) {
    devices.Change(frame++);
    input.Update();
  }
  benchmark::DoNotOptimize(calls);
  state.SetLabel("target under 100 us a frame");
}
BENCHMARK(BM_InputFrameFourMapsEveryDeviceChanging)->Unit(benchmark::kMicrosecond);

// The module as the virtual mouse sets it for the pointer (point and click), with navigation
// wired too, over a 20 x 10 grid of buttons: each frame raycasts the moving pointer.
void BM_InputFrameFourMapsAndUIModuleOver200Buttons(benchmark::State& state) {
  using namespace Engine;
  Runtime runtime;
  NullRenderer renderer{800, 600};
  UISystem ui{runtime, &renderer};
  Input::InputSystem input;
  input.AttachTo(runtime);
  auto asset = Asset();
  if (!asset) return state.SkipWithError("no asset");
  ChangingDevices devices(input);

  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  for (int i = 0; i < 200; ++i) {
    auto object = GameObject::Create("Button", canvas);
    auto rect = RectTransform::Ensure(*object);
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({36, 56});
    rect->SetAnchoredPosition({static_cast<float>(i % 20) * 40, static_cast<float>(i / 20) * 60});
    object->AddComponent<Image>();
    object->AddComponent<Button>();
  }
  auto system = GameObject::Create("EventSystem");
  system->AddComponent<EventSystem>();
  auto module = system->AddComponent<InputSystemUIInputModule>();
  module->SetActionsAsset(asset);
  module->SetPointAction(Input::InputActionReference::Create(asset, "VirtualMouse/Point"));
  module->SetLeftClickAction(Input::InputActionReference::Create(asset, "VirtualMouse/Click"));
  module->SetMoveAction(Input::InputActionReference::Create(asset, "UINav/Navigate"));
  module->SetSubmitAction(Input::InputActionReference::Create(asset, "UINav/Submit"));
  module->SetCancelAction(Input::InputActionReference::Create(asset, "UINav/Cancel"));
  runtime.Tick();
  int frame = 0;
  for (auto _ : state) {
    devices.Change(frame++);
    input.Update();
    module->Process();
  }
  state.SetLabel("target under 100 us a frame");
}
BENCHMARK(BM_InputFrameFourMapsAndUIModuleOver200Buttons)->Unit(benchmark::kMicrosecond);

std::vector<SDL_Event> Events(int count) {
  std::vector<SDL_Event> events;
  for (int i = 0; i < count; ++i) {
    SDL_Event e{};
    switch (i % 4) {
      case 0:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = i % 800;
        e.motion.y = i % 600;
        break;
      case 1:
        e.type = (i / 4) % 2 ? SDL_KEYUP : SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_w;
        break;
      case 2:
        e.type = (i / 4) % 2 ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        break;
      default:
        e.type = SDL_FINGERMOTION;
        e.tfinger.fingerId = 1;
        break;
    }
    events.push_back(e);
  }
  // One finger down first, so the motions move it.
  SDL_Event down{};
  down.type = SDL_FINGERDOWN;
  down.tfinger.fingerId = 1;
  events.insert(events.begin(), down);
  return events;
}

void BM_Dispatch1000SdlEvents(benchmark::State& state) {
  Engine::Input::InputSystem input;
  auto asset = Asset();
  if (!asset) return state.SkipWithError("no asset");
  input.AddAsset(asset);
  Engine::SdlInputFeed feed(input);
  std::string error;
  feed.Open(error);  // keyboard and mouse even without pads
  Engine::SdlCoordinates coordinates;
  coordinates.width = 800;
  coordinates.height = 600;
  const std::vector<SDL_Event> events = Events(1000);
  for (auto _ : state) {
    for (const SDL_Event& e : events) feed.Handle(e, coordinates);
    input.Update();
  }
  state.SetLabel("target under 1 ms");
}
BENCHMARK(BM_Dispatch1000SdlEvents)->Unit(benchmark::kMicrosecond);

void BM_Reference1000ControlWritesWithoutActions(benchmark::State& state) {
  Engine::Input::InputDevice mouse(Engine::Input::DeviceKind::Mouse, "Mouse");
  std::vector<int> changed;
  const auto position = static_cast<std::size_t>(mouse.FindControl("position"));
  int i = 0;
  for (auto _ : state) {
    for (int n = 0; n < 1000; ++n, ++i)
      mouse.Set(position, {static_cast<float>(i % 800), 1, Engine::Input::ControlKind::Vector2}, changed);
    benchmark::DoNotOptimize(changed);
  }
  state.SetLabel("reference: 1,000 control writes");
}
BENCHMARK(BM_Reference1000ControlWritesWithoutActions)->Unit(benchmark::kMicrosecond);

}  // namespace
