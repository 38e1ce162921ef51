// The map driven as a player drives it: a room's button pressed by mouse, touch and gamepad
// through the UI input module and the virtual mouse, and the date warning's cancel reached by
// the back key.
#include "devices/input/RegisterBackButton.h"
#include "devices/input/VirtualMouse.h"
#include "engine/input/InputSystem.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UISystem.h"
#include "screens/map/MapDateWarning.h"
#include "screens/map/MapNames.h"
#include "tests/screens/map/MapFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Halfday;
using Engine::Input::DeviceKind;
using MapTests::MapScene;

namespace {

// The scene's input as the game places it: devices, the event system with its input module,
// and the virtual mouse with a hidden software cursor.
struct MapInput {
  // ui keeps to the renderer passed here, so renderer is declared before it: members are built in
  // declaration order and destroyed in reverse.
  explicit MapInput(MapScene& scene) : ui(scene.Runtime(), &renderer) {
    // Kept equal to the renderer's 800 by 600, since the tests aim the pointer at points worked
    // out from the layout.
    Engine::Screen::SetSize({800, 600});
    keyboard = &input.AddDevice(DeviceKind::Keyboard);
    mouse = &input.AddDevice(DeviceKind::Mouse);
    touch = &input.AddDevice(DeviceKind::Touchscreen);
    input.AttachTo(scene.Runtime());
    auto eventObject = Engine::GameObject::Create("EventSystem");
    events = eventObject->AddComponent<Engine::EventSystem>();
    eventObject->AddComponent<Engine::InputSystemUIInputModule>();
    auto cursorObject = Engine::GameObject::Create("Cursor");
    cursorObject->SetActive(false);
    cursorObject->AddComponent<Engine::RectTransform>();
    auto cursor = cursorObject->AddComponent<Engine::Image>();
    auto mouseObject = Engine::GameObject::Create("VirtualMouse");
    // The object stays inactive until virtualCursor is set, so that it is not switched on without
    // its cursor.
    mouseObject->SetActive(false);
    vm = mouseObject->AddComponent<VirtualMouse>();
    vm->virtualCursor = cursor;
    mouseObject->SetActive(true);
    scene.Tick();
  }

  static Engine::Vector2 Centre(const Engine::Button& button) {
    // Corners 0 and 2 lie on a diagonal, so their average is the middle: (100, 50) and (300, 150)
    // give (200, 100).
    auto corners = Engine::RectTransform::Of(button.Owner())->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }

  Engine::NullRenderer renderer{800, 600};
  Engine::UISystem ui;
  Engine::Input::InputSystem input;
  // These point at devices that input handed out. pad stays null until PadSouth adds one, so the
  // mouse and touch runs have no gamepad.
  Engine::Input::InputDevice *keyboard = nullptr, *mouse = nullptr, *touch = nullptr, *pad = nullptr;
  Engine::Ref<Engine::EventSystem> events;
  Engine::Ref<VirtualMouse> vm;
};

using Press = std::function<void(MapScene&, MapInput&, const Engine::Ref<Engine::Button>&)>;

// The pointer arrives in a frame of its own before the button goes down, and press and release
// fall in separate frames, so a Tick sees each change.
void MouseClick(MapScene& scene, MapInput& in, const Engine::Ref<Engine::Button>& button) {
  in.input.SetVector(*in.mouse, "position", MapInput::Centre(*button));
  scene.Tick();
  in.input.SetButton(*in.mouse, "leftButton", true);
  scene.Tick();
  in.input.SetButton(*in.mouse, "leftButton", false);
  scene.Tick();
}

// Touch 0 goes down and up on the button's centre, one frame each; unlike the mouse there is no
// frame of hovering first.
void Tap(MapScene& scene, MapInput& in, const Engine::Ref<Engine::Button>& button) {
  in.input.SetTouch(*in.touch, 0, true, MapInput::Centre(*button));
  scene.Tick();
  in.input.SetTouch(*in.touch, 0, false, MapInput::Centre(*button));
  scene.Tick();
}

void PadSouth(MapScene& scene, MapInput& in, const Engine::Ref<Engine::Button>& button) {
  // A second press in the same scene reuses the pad instead of adding another.
  if (!in.pad) in.pad = &in.input.AddDevice(DeviceKind::Gamepad);
  in.input.SetVector(*in.pad, "dpad", {0, 1});  // a pad in hand: the screens are navigated
  scene.Tick();
  // Back to the centre, so that the d-pad is no longer held when the button is selected.
  in.input.SetVector(*in.pad, "dpad", {0, 0});
  scene.Tick();
  // In a helper ASSERT_EQ returns from the helper alone; the test that called it carries on.
  ASSERT_EQ(in.vm->CursorState(), E_CursorState::Navigate);
  // The selection is set directly rather than steered there, so the press does not depend on how
  // the buttons lie on the map.
  in.vm->SetCurrentSelectedSelectable(button);
  scene.Tick();
  in.input.SetButton(*in.pad, "buttonSouth", true);
  scene.Tick();
  in.input.SetButton(*in.pad, "buttonSouth", false);
  scene.Tick();
}

const std::vector<std::pair<std::string, Press>> kDevices = {
    {"mouse", MouseClick}, {"touch", Tap}, {"gamepad", PadSouth}};

TEST(MapInputTest, EachDevicePressesARoomsButtonAndPicksItsCharacter) {
  // A new scene and input for each device, so that no pick or cursor state carries over from the
  // one before.
  for (const auto& [device, press] : kDevices) {
    SCOPED_TRACE(device);
    TestSupport::LogCapture log;
    MapScene scene;
    MapInput in(scene);
    // Volmarin is in the roof already, so this puts two pressable buttons in one room.
    scene.Write({{"Mireva", "Room", "Rooftop"}});
    auto map = scene.OpenMap();
    ASSERT_TRUE(map);
    // Picks count only after the map's opening wait, which 0.6 s outlasts.
    scene.Seconds(0.6);
    // The second of two characters in one room, by its own button.
    press(scene, in, MapTests::ButtonOf(*map, "Rooftop", "Mireva"));
    EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "Mireva");
    // The pick closes the map, and the last Tick of the press has already let it go.
    EXPECT_FALSE(Engine::Alive(map));
  }
}

TEST(MapInputTest, EachDeviceOpensTheDateWarningAndTheBackKeyCancelsIt) {
  for (const auto& [device, press] : kDevices) {
    SCOPED_TRACE(device);
    TestSupport::LogCapture log;
    MapScene scene;
    MapInput in(scene);
    // From day 16 Teyra's date is shown and warns first; on day 15 she would have no button to
    // press.
    scene.Write({{"", "DayCount", 16}, {"Teyra", "IsDate", true}});
    auto map = scene.OpenMap();
    ASSERT_TRUE(map);
    scene.Seconds(0.6);
    press(scene, in, MapTests::ButtonOf(*map, "ClassRoom", "Teyra"));
    Engine::Ref<Engine::GameObject> warning;
    // A destroyed popup may still be listed among the children, so the name alone is not enough.
    for (auto& child : scene.Pools->Root(RootName::UI)->Children())
      if (child->Name() == MapDateWarning::kObjectName && !child->IsDestroyed()) warning = child;
    ASSERT_TRUE(warning);
    scene.Seconds(0.2);
    // The newest back button is the warning's Cancel.
    ASSERT_FALSE(in.vm->BackButtons().empty());
    // The list holds weak references, so the button is locked and checked before use.
    auto newest = in.vm->BackButtons().back().lock();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->Owner().Name(), "Button_Cancel");
    // The cursor state left by the press decides which key goes back: Escape in the Cursor state,
    // the pad's east button otherwise.
    if (in.vm->CursorState() == E_CursorState::Cursor) {
      in.input.SetButton(*in.keyboard, "escape", true);
      scene.Tick();
      in.input.SetButton(*in.keyboard, "escape", false);
    } else {
      // pad is set only once PadSouth has run, so this branch counts on mouse and touch leaving
      // the Cursor state.
      in.input.SetButton(*in.pad, "buttonEast", true);
      scene.Tick();
      in.input.SetButton(*in.pad, "buttonEast", false);
    }
    // Also carries the release of either key, which has had no frame of its own yet.
    scene.Seconds(0.1);
    // The popup may be destroyed or only switched off; either counts as closed.
    EXPECT_TRUE(!Engine::Alive(warning) || !warning->ActiveInHierarchy());
    EXPECT_TRUE(Engine::Alive(map));
    EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "");
    // Back on the map, the same device picks someone else.
    press(scene, in, MapTests::ButtonOf(*map, "Garden", "Ossic"));
    EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "Ossic");
  }
}

}  // namespace
