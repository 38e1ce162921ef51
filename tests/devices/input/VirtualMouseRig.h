#pragma once
// A scene with a virtual mouse over test devices (keyboard, mouse, touchscreen, optionally a
// gamepad present from the start), an event system with the UI input module, a hidden software
// cursor, and three buttons: A in the open, B under a canvas group at alpha 0.1618 and C under
// one at 0.17.
#include "core/events/GamePlayEvents.h"
#include "devices/input/RegisterBackButton.h"
#include "devices/input/VirtualMouse.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SystemCursor.h"
#include "engine/kernel/Runtime.h"
#include "engine/reactive/Disposable.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <memory>
#include <string>

namespace VirtualMouseTest {

using namespace Engine;
using Halfday::E_CursorState;
using Halfday::VirtualMouse;

struct RigOptions {
  bool Pad = false;
  bool Mouse = true;  // a phone has none
  RuntimeOptions Runtime = {};
};

class Rig {
 public:
  explicit Rig(RigOptions options = {}) : runtime(options.Runtime) {
    Screen::SetSize({800, 600});
    keyboard = &input.AddDevice(Input::DeviceKind::Keyboard);
    if (options.Mouse) mouse = &input.AddDevice(Input::DeviceKind::Mouse);
    touch = &input.AddDevice(Input::DeviceKind::Touchscreen);
    if (options.Pad) pad = &input.AddDevice(Input::DeviceKind::Gamepad);
    input.AttachTo(runtime);
    auto eventObject = GameObject::Create("EventSystem");
    events = eventObject->AddComponent<EventSystem>();
    module = eventObject->AddComponent<InputSystemUIInputModule>();
    a = MakeButton("A", nullptr);
    b = MakeButton("B", MakeGroup("GroupB", 0.1618f));
    c = MakeButton("C", MakeGroup("GroupC", 0.17f));
    auto cursorObject = GameObject::Create("Cursor");
    cursorObject->SetActive(false);  // as the scenes have it
    cursorObject->AddComponent<RectTransform>();
    softwareCursor = cursorObject->AddComponent<Image>();
    auto mouseObject = GameObject::Create("VirtualMouse");
    mouseObject->SetActive(false);
    vm = mouseObject->AddComponent<VirtualMouse>();
    vm->virtualCursor = softwareCursor;
    mouseObject->SetActive(true);
    taps = std::make_shared<int>(0);
    std::shared_ptr<int> count = taps;
    tapSubscription = Halfday::GamePlayEvents::OnTapScreen().AsObservable().Subscribe([count](Unit) { ++*count; });
    runtime.Tick();  // the virtual mouse starts
  }
  ~Rig() {
    tapSubscription.Dispose();
    runtime.Shutdown();
  }

  Ref<Button> MakeButton(const std::string& name, const Ref<GameObject>& parent) {
    auto object = GameObject::Create(name, parent);
    return object->AddComponent<Button>();
  }
  Ref<GameObject> MakeGroup(const std::string& name, float alpha) {
    auto object = GameObject::Create(name);
    object->AddComponent<CanvasGroup>()->SetAlpha(alpha);
    return object;
  }

  // A button the pointer can hit: on a canvas, 100 x 100 from (300, 200), counting its clicks.
  void MakeClickTarget() {
    auto canvas = GameObject::Create("TargetCanvas");
    RectTransform::Ensure(*canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    auto object = GameObject::Create("Target", canvas);
    auto rect = RectTransform::Ensure(*object);
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({100, 100});
    rect->SetAnchoredPosition({300, 200});
    object->AddComponent<Image>();
    std::shared_ptr<int> count = clicks;
    object->AddComponent<Button>()->onClick.AddListener([count] { ++*count; });
    Frame();
  }

  void Frame(int n = 1) { runtime.TickFrames(n); }
  // A press and release over two frames.
  void Press(Input::InputDevice& device, const char* control) {
    input.SetButton(device, control, true);
    Frame();
    input.SetButton(device, control, false);
    Frame();
  }
  void MoveMouse(Vector2 to) {
    input.SetVector(*mouse, "position", to);
    Frame();
  }
  std::string Focus() const {
    auto current = vm->CurrentSelectedSelectable();
    return current ? current->Owner().Name() : "none";
  }
  std::string Selected() const {
    GameObject* selected = events->CurrentSelectedGameObject();
    return selected ? selected->Name() : "none";
  }
  Input::RecordedCursor& Cursor() { return static_cast<Input::RecordedCursor&>(input.Cursor()); }

  TestSupport::LogCapture log;
  Runtime runtime;
  NullRenderer renderer{800, 600};
  UISystem ui{runtime, &renderer};
  Input::InputSystem input;
  Input::InputDevice *keyboard = nullptr, *mouse = nullptr, *touch = nullptr, *pad = nullptr;
  Ref<EventSystem> events;
  Ref<InputSystemUIInputModule> module;
  Ref<Button> a, b, c;
  Ref<Image> softwareCursor;
  Ref<VirtualMouse> vm;
  std::shared_ptr<int> taps;
  std::shared_ptr<int> clicks = std::make_shared<int>(0);  // of the click target
  Disposable tapSubscription;
};

}  // namespace VirtualMouseTest
