// The input system's frame with the four maps of the shipped asset enabled while a mouse, keys,
// two touches and a pad change (target: under 0.1 ms a frame), and 1,000 SDL events dispatched
// through the SDL feed into it and applied (target: under 1 ms); beside them, the same control
// changes written straight to the devices, the floor without actions.
#include "engine/backends/sdl/SdlInput.h"
#include "engine/input/InputAssetReader.h"
#include "engine/input/InputSystem.h"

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

void BM_InputFrameFourMapsEveryDeviceChanging(benchmark::State& state) {
  using Engine::Input::DeviceKind;
  Engine::Input::InputSystem input;
  auto asset = Asset();
  if (!asset) return state.SkipWithError("no asset");
  input.AddAsset(asset);
  auto& keyboard = input.AddDevice(DeviceKind::Keyboard);
  auto& mouse = input.AddDevice(DeviceKind::Mouse);
  auto& touch = input.AddDevice(DeviceKind::Touchscreen);
  auto& pad = input.AddDevice(DeviceKind::Gamepad);
  int calls = 0;
  input.ActionChange.Add([&](const Engine::Input::ActionContext&) { ++calls; });
  input.Update();
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame % 100) / 100.0f;
    const bool on = frame % 2 == 0;
    input.SetVector(mouse, "position", {100 + t * 500, 200 + t * 100});
    input.SetButton(keyboard, "w", on);
    input.SetButton(keyboard, "d", !on);
    input.SetTouch(touch, 0, true, {300 + t * 10, 300});
    input.SetTouch(touch, 1, on, {500 - t * 10, 300});
    input.SetVector(pad, "leftStick", {t, 1 - t});
    input.SetVector(pad, "rightStick", {-t, t});
    input.SetAxis(pad, "rightTrigger", t);
    input.SetButton(pad, "buttonSouth", on);
    input.Update();
    ++frame;
  }
  benchmark::DoNotOptimize(calls);
  state.SetLabel("target under 100 us a frame");
}
BENCHMARK(BM_InputFrameFourMapsEveryDeviceChanging)->Unit(benchmark::kMicrosecond);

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
