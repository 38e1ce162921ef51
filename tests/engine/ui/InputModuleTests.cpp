#include "tests/engine/ui/UiFixture.h"

#include "engine/input/InputAssetReader.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystemUIInputModule.h"

using namespace Engine;
using Input::DeviceKind;
using Input::InputActionReference;

namespace {

// A navigation map over the arrows and the d-pad, submit and cancel by usage, the mouse's
// pointer; Click is a PassThrough so the module's value test for presses is used too. "Alt"
// holds a second submit on the space bar.
constexpr const char* kAsset = R"json({"name": "UiTest", "maps": [
  {"name": "UI", "actions": [
     {"name": "Navigate", "type": "Value"}, {"name": "Submit", "type": "Button"},
     {"name": "Cancel", "type": "Button"}, {"name": "Point", "type": "PassThrough"},
     {"name": "Click", "type": "PassThrough"}, {"name": "Scroll", "type": "PassThrough"}],
   "bindings": [
     {"path": "<Gamepad>/dpad", "action": "Navigate"},
     {"path": "2DVector(mode=1)", "action": "Navigate", "isComposite": true},
     {"name": "up", "path": "<Keyboard>/upArrow", "action": "Navigate", "isPartOfComposite": true},
     {"name": "down", "path": "<Keyboard>/downArrow", "action": "Navigate", "isPartOfComposite": true},
     {"name": "left", "path": "<Keyboard>/leftArrow", "action": "Navigate", "isPartOfComposite": true},
     {"name": "right", "path": "<Keyboard>/rightArrow", "action": "Navigate", "isPartOfComposite": true},
     {"path": "*/{Submit}", "action": "Submit"}, {"path": "*/{Cancel}", "action": "Cancel"},
     {"path": "<Mouse>/position", "action": "Point"}, {"path": "<Mouse>/leftButton", "action": "Click"},
     {"path": "<Mouse>/scroll", "action": "Scroll"}]},
  {"name": "Alt", "actions": [{"name": "Submit", "type": "Button"}],
   "bindings": [{"path": "<Keyboard>/space", "action": "Submit"}]}]})json";

class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IScrollHandler,
                 public ICancelHandler {
 public:
  explicit Recorder(std::vector<std::string>& log) : _log(log) {}
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnScroll(PointerEventData& d) override { Add("scroll" + std::to_string(static_cast<int>(d.scrollDelta.y))); }
  void OnCancel(BaseEventData&) override { Add("cancel"); }

 private:
  void Add(const std::string& what) { _log.push_back(Owner().Name() + ":" + what); }
  std::vector<std::string>& _log;
};

// Four buttons in a column (A on top), an event system with the module wired to the UI map,
// and one device of each kind the map uses.
class InputModuleTest : public UiTest::UiFixture {
 protected:
  InputModuleTest() {
    asset = std::shared_ptr<Input::InputActionAsset>(Input::ReadInputActionAsset(kAsset, "UiTest.json"));
    keyboard = &input.AddDevice(DeviceKind::Keyboard);
    mouse = &input.AddDevice(DeviceKind::Mouse);
    pad = &input.AddDevice(DeviceKind::Gamepad);
    input.AttachTo(runtime);
    asset->Enable();

    auto system = GameObject::Create("EventSystem");
    events = system->AddComponent<EventSystem>().get();
    module = system->AddComponent<InputSystemUIInputModule>().get();
    module->SetActionsAsset(asset);
    module->SetMoveAction(Action("UI/Navigate"));
    module->SetSubmitAction(Action("UI/Submit"));
    module->SetCancelAction(Action("UI/Cancel"));
    module->SetPointAction(Action("UI/Point"));
    module->SetLeftClickAction(Action("UI/Click"));
    module->SetScrollWheelAction(Action("UI/Scroll"));

    auto canvas = MakeCanvas("Canvas");
    for (int i = 0; i < 4; ++i) {
      const std::string name(1, static_cast<char>('A' + i));
      auto image = MakeImage(name, canvas, {0, 300.0f - 100.0f * static_cast<float>(i), 100, 50});
      auto button = image->Owner().AddComponent<Button>();
      button->onClick.AddListener([this, name] { log.push_back(name + ":onClick"); });
      image->Owner().AddComponent<Recorder>(log);
      buttons.push_back(button);
    }
    Frame();
    log.clear();
  }

  InputActionReference Action(const char* name) { return InputActionReference::Create(asset, name); }
  void Frame(double dt = 1.0 / 60.0) { runtime.Tick(dt); }
  std::string Selected() {
    GameObject* selected = events->CurrentSelectedGameObject();
    return selected ? selected->Name() : "none";
  }
  void Press(const Input::InputDevice& device, const char* control) {
    input.SetButton(device, control, true);
    input.SetButton(device, control, false);
  }

  Input::InputSystem input;
  std::shared_ptr<Input::InputActionAsset> asset;
  Input::InputDevice* keyboard = nullptr;
  Input::InputDevice* mouse = nullptr;
  Input::InputDevice* pad = nullptr;
  EventSystem* events = nullptr;
  InputSystemUIInputModule* module = nullptr;
  std::vector<Ref<Button>> buttons;
  std::vector<std::string> log;
};

TEST_F(InputModuleTest, MoveNavigatesAtOnceThenRepeatsWhileHeldAndSubmitAndCancelReachTheSelection) {
  events->SetSelectedGameObject(&buttons[0]->Owner());
  input.SetButton(*pad, "dpad/down", true);
  Frame();
  EXPECT_EQ(Selected(), "B");
  // Held: nothing more until the repeat delay, then one move per repeat interval.
  Frame(0.45);
  EXPECT_EQ(Selected(), "B");
  Frame(0.1);
  EXPECT_EQ(Selected(), "C");
  Frame(0.05);
  EXPECT_EQ(Selected(), "C");
  Frame(0.07);
  EXPECT_EQ(Selected(), "D");
  input.SetButton(*pad, "dpad/down", false);
  Frame(1.0);
  EXPECT_EQ(Selected(), "D");

  // A tap within one frame still moves once; a new direction moves at once.
  Press(*keyboard, "upArrow");
  Frame();
  EXPECT_EQ(Selected(), "C");
  input.SetButton(*pad, "dpad/up", true);
  Frame();
  input.SetButton(*pad, "dpad/up", false);
  Frame();
  EXPECT_EQ(Selected(), "B");

  Press(*pad, "buttonSouth");
  Press(*keyboard, "escape");
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"B:onClick", "B:cancel"}));
}

TEST_F(InputModuleTest, PointAndClickComeFromActionsAndTheEventSystemsOwnMappingIsUnused) {
  // The backend's queue still fills, but with the module it no longer drives anything.
  auto& queue = InputQueue::Global();
  events->SetSelectedGameObject(&buttons[0]->Owner());
  queue.KeyDown(Key::Down);
  queue.KeyDown(Key::Return);
  queue.PointerDown({10, 110});
  queue.PointerUp({10, 110});
  Frame();
  EXPECT_EQ(Selected(), "A");
  EXPECT_TRUE(log.empty()) << log.front();

  // A press and release in one frame both act, at the point the action gave.
  input.SetVector(*mouse, "position", {10, 210});
  Press(*mouse, "leftButton");
  input.SetVector(*mouse, "scroll", {0, 3});
  input.SetVector(*mouse, "scroll", {0, 0});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:onClick", "B:click", "B:scroll3"}));
  EXPECT_EQ(module->PointerPosition(), (Vector2{10, 210}));

  // Without the module the event system maps keys and pointers itself again.
  module->SetEnabled(false);
  log.clear();
  queue.PointerDown({10, 10});
  queue.PointerUp({10, 10});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"D:enter", "D:down", "D:up", "D:onClick", "D:click"}));
}

TEST_F(InputModuleTest, ReassignedActionsActFromTheNextFrameAndAnEmptyOneTurnsItsPartOff) {
  events->SetSelectedGameObject(&buttons[0]->Owner());
  module->SetSubmitAction(Action("Alt/Submit"));
  Press(*keyboard, "enter");
  Frame();
  EXPECT_TRUE(log.empty());
  Press(*keyboard, "space");
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A:onClick"}));

  log.clear();
  module->SetSubmitAction({});
  module->SetMoveAction({});
  Press(*keyboard, "space");
  Press(*pad, "buttonSouth");
  Press(*pad, "dpad/down");
  Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Selected(), "A");

  // A click held while its action is replaced is let go without clicking.
  input.SetVector(*mouse, "position", {10, 310});
  input.SetButton(*mouse, "leftButton", true);
  Frame();
  module->SetLeftClickAction({});
  input.SetButton(*mouse, "leftButton", false);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:up"}));

  // A point action given back brings the position it holds: the pointer moved meanwhile, and
  // the first click lands where it is now.
  log.clear();
  module->SetLeftClickAction(Action("UI/Click"));
  module->SetPointAction({});
  input.SetVector(*mouse, "position", {10, 210});
  Frame();
  module->SetPointAction(Action("UI/Point"));
  Press(*mouse, "leftButton");
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:onClick", "B:click"}));
}

TEST_F(InputModuleTest, AModuleOfAnotherEventSystemStaysIdleAndDisablingOneLetsGoOfItsClick) {
  input.SetVector(*mouse, "position", {10, 310});
  input.SetButton(*mouse, "leftButton", true);
  Frame();
  module->SetEnabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:up"}));

  // A newer event system is the current one: the first module hears its actions but leaves it be.
  module->SetEnabled(true);
  GameObject::Create("Newer")->AddComponent<EventSystem>();
  log.clear();
  input.SetButton(*mouse, "leftButton", false);
  input.SetVector(*mouse, "position", {10, 210});
  Press(*mouse, "leftButton");
  Frame();
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(InputModuleTest, TypedTextAndEditKeysStillReachTheSelectedInputField) {
  auto field = MakeRect("Field", buttons[0]->Owner().ParentRef(), {200, 300, 100, 50})->AddComponent<InputField>();
  Frame();
  events->SetSelectedGameObject(&field->Owner());
  auto& queue = InputQueue::Global();
  queue.Text("ab");
  queue.KeyDown(Key::Backspace);
  queue.Text("c");
  // The arrows edit the field (their move is left to it); a gamepad still moves away.
  input.SetButton(*keyboard, "leftArrow", true);
  Frame();
  EXPECT_EQ(field->GetText(), "ac");
  EXPECT_EQ(Selected(), "Field");
  input.SetButton(*keyboard, "leftArrow", false);
  input.SetButton(*pad, "dpad/left", true);
  Frame();
  EXPECT_EQ(Selected(), "A");
}

TEST_F(InputModuleTest, ScriptedStepsDriveTheModuleAsAPadWould) {
  events->SetSelectedGameObject(&buttons[0]->Owner());
  Input::ScriptedInput script(runtime, input);
  Input::InputValue down{0, -1, Input::ControlKind::Vector2};
  script.Play({{0.0, "UI/Navigate", down, DeviceKind::Gamepad},
               {0.05, "UI/Navigate", {0, 0, Input::ControlKind::Vector2}, DeviceKind::Gamepad},
               {0.1, "UI/Submit", {1}, DeviceKind::Gamepad},
               {0.15, "UI/Submit", {0}, DeviceKind::Gamepad}});
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(Selected(), "B");
  EXPECT_EQ(log, (std::vector<std::string>{"B:onClick"}));
}

}  // namespace
