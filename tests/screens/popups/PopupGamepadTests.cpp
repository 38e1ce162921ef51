// Every popup template driven by a gamepad alone: the d-pad reaches each of its buttons, south
// presses the focused one, east the newest back button, and nested popups close newest first.
// Once through a real SDL virtual pad (dummy video driver), once by input script.
#include "core/events/GamePlayEvents.h"
#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "engine/backends/sdl/SdlInput.h"
#include "engine/input/ScriptedInput.h"
#include "screens/popups/Popup.h"
#include "tests/devices/input/VirtualMouseRig.h"
#include "tests/screens/popups/PooledTemplates.h"
#include "tests/support/SdlVirtualPad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

using namespace Engine;
using namespace Halfday;
using VirtualMouseTest::Rig;

namespace {

// Runs the pooled popup templates with nothing but a gamepad. A PadDriver turns one Pad press into
// either scripted UINav actions or events of an SDL virtual controller, and PopupGamepad holds the
// expectations both drivers must meet. It takes a popup from its pool, moves the focus left and
// right, presses south and, if the popup is still there, east, reading the rig's focus and
// UIManager's force focus in between. Press returns only after the frames that carry it have run,
// so results can be read straight after it. The shipped templates must be loaded before a popup is
// taken.
enum class Pad { Left, Right, South, East };

class PadDriver {
 public:
  virtual ~PadDriver() = default;
  // A press and its release, with the frames that carry them.
  virtual void Press(Pad button) = 0;
};

class ScriptDriver : public PadDriver {
 public:
  explicit ScriptDriver(Rig& rig) : _rig(rig), _script(rig.runtime, rig.input) {}
  void Press(Pad button) override {
    using Input::ControlKind;
    using Input::InputValue;
    std::string action;
    InputValue down, up;
    switch (button) {
      case Pad::Left:
      case Pad::Right:
        action = "UINav/Navigate";
        // Both directions are one Navigate action told apart by the sign of x; the zero vector is
        // the release that ends the push, so a second press counts as a new one.
        down = InputValue{button == Pad::Left ? -1.0f : 1.0f, 0, ControlKind::Vector2};
        up = InputValue{0, 0, ControlKind::Vector2};
        break;
      case Pad::South:
      case Pad::East:
        action = button == Pad::South ? "UINav/Submit" : "UINav/Cancel";
        down = InputValue{1, 0, ControlKind::Button};
        up = InputValue{0, 0, ControlKind::Button};
        break;
    }
    // The release comes a frame and a half after the press, so at 60 frames a second the two
    // cannot fall into the same frame.
    _script.Play({{0, action, down, Input::DeviceKind::Gamepad}, {1.5 / 60, action, up, Input::DeviceKind::Gamepad}});
    // Bounded to ten frames, so a script that never finishes shows up as a failed expectation and
    // not as a hang.
    for (int i = 0; i < 10 && !_script.Finished(); ++i) _rig.Frame();
    _rig.Frame(2);
  }

 private:
  Rig& _rig;
  Input::ScriptedInput _script;
};

// A pad SDL treats as a game controller, fed to the rig's input system as the backend feeds it.
class SdlPadDriver : public PadDriver {
 public:
  explicit SdlPadDriver(Rig& rig) : _rig(rig), _feed(rig.input) {}
  // Open may have stopped halfway, so a null joystick and an index of -1 mean there is nothing to
  // undo. The joystick is closed before its device is detached.
  ~SdlPadDriver() override {
    if (_joystick) SDL_JoystickClose(_joystick);
    if (_index >= 0) SDL_JoystickDetachVirtual(_index);
  }
  // A failed ASSERT here only leaves Open, so the caller has to check HasFatalFailure before it
  // presses anything.
  void Open() {
    std::string error;
    ASSERT_TRUE(_feed.Open(error)) << error;
    _index = TestSupport::AttachVirtualPad();
    ASSERT_GE(_index, 0) << SDL_GetError();
    _joystick = SDL_JoystickOpen(_index);
    ASSERT_TRUE(_joystick) << SDL_GetError();
    // The frame carries SDL's device event into the input system; without it the gamepad would not
    // be found yet.
    Frame();
    ASSERT_TRUE(_rig.input.FindDevice(Input::DeviceKind::Gamepad));
  }
  void Press(Pad button) override {
    // The controller enum values are used as raw joystick button indices, which relies on the
    // virtual pad having its buttons in the enum's order.
    const SDL_GameControllerButton sdl = button == Pad::Left    ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                         : button == Pad::Right ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                         : button == Pad::South ? SDL_CONTROLLER_BUTTON_A
                                                                : SDL_CONTROLLER_BUTTON_B;
    // Setting a virtual button only stores its state, and the next SDL_JoystickUpdate reports it.
    // Down and up therefore need a Frame each, or the press would be lost.
    SDL_JoystickSetVirtualButton(_joystick, sdl, 1);
    Frame();
    SDL_JoystickSetVirtualButton(_joystick, sdl, 0);
    Frame();
    _rig.Frame();
  }

 private:
  void Frame() {
    SDL_Event e;
    // Updating and polling alternate, so events that SDL queues while an earlier one is handled
    // still arrive before the rig's frame.
    for (int pass = 0; pass < 3; ++pass) {
      SDL_JoystickUpdate();
      while (SDL_PollEvent(&e)) _feed.Handle(e, _coordinates);
    }
    _rig.Frame();
  }

  Rig& _rig;
  SdlInputFeed _feed;
  SdlCoordinates _coordinates;
  SDL_Joystick* _joystick = nullptr;
  int _index = -1;
};

Ref<BaseUI> Take(const std::string& name) {
  auto object = ObjectPoolManager::Instance()->Get(name, RootName::UI);
  return object ? object->GetComponent<BaseUI>() : nullptr;
}

// A closed popup is either destroyed or back in its pool, alive but inactive; both count. Alive is
// tested first so that a dead screen is not asked for its owner.
bool Gone(const Ref<BaseUI>& screen) { return !Alive(screen) || !screen->Owner().ActiveInHierarchy(); }

// The confirmation pattern of the callers: Confirm and a Cancel that the back key presses.
void FillAsACaller(BaseUI& screen) {
  // The cast is unchecked, so this filler is only for templates whose screen is a Popup.
  auto& popup = static_cast<Popup&>(screen);
  popup.SetMessage("Start a new game?");
  popup.CreateButton("Confirm");
  auto cancel = popup.CreateButton("Cancel");
  cancel->AddComponent<RegisterBackButton>();
  // The listener lives on a button inside the popup; a strong pointer here would form a cycle that
  // keeps the popup alive.
  std::weak_ptr<Component> weak = popup.shared_from_this();
  cancel->GetComponent<Button>()->onClick.AddListener([weak] {
    if (auto p = weak.lock()) std::static_pointer_cast<Popup>(p)->Dispose();
  });
}

// Presses of each button by name; a back press runs the listeners without a click.
struct Counted {
  // Shared with the listeners, so the counts can still be read after the popup and its buttons are
  // destroyed.
  std::shared_ptr<std::map<std::string, int>> clicks = std::make_shared<std::map<std::string, int>>();
  void Watch(GameObject& object) {
    if (auto button = object.GetComponent<Button>())
      button->onClick.AddListener([clicks = clicks, name = object.Name()] { ++(*clicks)[name]; });
    for (auto& child : object.Children()) Watch(*child);
  }
};

class PopupGamepad {
 public:
  explicit PopupGamepad(Rig& rig) : _rig(rig) {
    // The rig's own buttons would compete for the focus; the frame after this loop completes their
    // destruction.
    for (auto& button : {rig.a, rig.b, rig.c}) GameObject::Destroy(button->OwnerRef());
    rig.Frame();
  }

  std::string Focus() const { return _rig.Focus(); }

  void DriveEveryTemplate(PadDriver& pad) {
    struct Case {
      std::string name;
      std::function<void(BaseUI&)> fill;
      std::set<std::string> buttons;  // what the d-pad reaches
      std::string southOn;
      bool southCloses;
      double shownAfter;  // the money and HP popups fade in over 3 s
    };
    const std::vector<Case> cases = {
        {"UIWarningPopupBase", FillAsACaller, {"Button_Confirm", "Button_Cancel"}, "Button_Confirm", false, 0.2},
        {"MessagePopup", nullptr, {"CloseButton"}, "CloseButton", true, 3.1},
        {"HPPopup", nullptr, {"CloseButton"}, "CloseButton", true, 3.1},
        {"CharacerRelationshipPopup", nullptr, {"CloseButton"}, "CloseButton", true, 0.2},
        {"UIWarningPopup", nullptr, {"AcceptButton", "CancelButton"}, "AcceptButton", true, 0.2},
        {"ChangeLanguagePopup", nullptr, {"AcceptButton", "CancelButton"}, "CancelButton", true, 0.2},
    };
    int slotsLoaded = 0;
    auto slots = GamePlayEvents::OnLoadGameSlot().Subscribe([&](const SaveSlotMappingData&) { ++slotsLoaded; });
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      auto screen = Take(c.name);
      ASSERT_TRUE(screen);
      if (c.fill) c.fill(*screen);
      Counted counted;
      // Watched after the fill, since buttons cloned later would not be counted.
      counted.Watch(screen->Owner());
      // 3.1 s is 186 frames: past the 3 s fade, but early enough in the 1.5 s hold that the
      // presses finish before the popup closes itself.
      _rig.Frame(static_cast<int>(c.shownAfter * 60));
      // The d-pad reaches every button and nothing outside the popup.
      std::set<std::string> reached;
      // With two buttons, going both ways visits each one whichever has the focus first; with a
      // single button the set keeps just its name.
      for (Pad direction : {Pad::Left, Pad::Right, Pad::Left}) {
        pad.Press(direction);
        reached.insert(Focus());
      }
      EXPECT_EQ(reached, c.buttons);
      for (Pad direction : {Pad::Left, Pad::Right})
        if (Focus() != c.southOn) pad.Press(direction);
      ASSERT_EQ(Focus(), c.southOn);
      pad.Press(Pad::South);
      EXPECT_EQ((*counted.clicks)[c.southOn], 1);
      EXPECT_EQ(Gone(screen), c.southCloses);
      // Only the caller-filled dialog gets here: its Confirm has no closing listener, so east has
      // to close it through Cancel.
      if (!Gone(screen)) {
        pad.Press(Pad::East);
        EXPECT_TRUE(Gone(screen));
      }
      _rig.Frame();
      EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
      int presses = 0;
      for (auto& [name, count] : *counted.clicks) presses += count;
      // South alone makes one press; Confirm followed by the back press on Cancel makes two. A
      // listener that ran twice would show here.
      EXPECT_EQ(presses, c.southCloses ? 1 : 2);
    }
    slots.Dispose();
    EXPECT_EQ(slotsLoaded, 1);  // the warning's Accept
  }

  void NestedCloseNewestFirst(PadDriver& pad) {
    auto warning = Take("UIWarningPopupBase");
    ASSERT_TRUE(warning);
    FillAsACaller(*warning);
    _rig.Frame(6);
    auto money = Take("MessagePopup");
    ASSERT_TRUE(money);
    _rig.Frame(static_cast<int>(3.1 * 60));
    EXPECT_EQ(UIManager::ForceFocusUI(), money.get());
    pad.Press(Pad::East);
    EXPECT_TRUE(Gone(money));
    EXPECT_FALSE(Gone(warning));
    // Closing the newer popup must hand the force focus to the older one, not clear it.
    EXPECT_EQ(UIManager::ForceFocusUI(), warning.get());
    pad.Press(Pad::East);
    EXPECT_TRUE(Gone(warning));
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
  }

 private:
  Rig& _rig;
};

TEST(PopupGamepadByScript, APadDrivesEveryPopupTemplate) {
  Rig rig({.Pad = true, .Runtime = PopupTests::ShippedAssets()});
  PopupTests::PooledTemplates templates{rig.runtime};
  PopupGamepad popups(rig);
  ScriptDriver pad(rig);
  popups.DriveEveryTemplate(pad);
  popups.NestedCloseNewestFirst(pad);
}

class PopupGamepadBySdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before SDL_Init, which picks the video driver. The second variable lets joystick events
    // through although no window has the focus.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};

TEST_F(PopupGamepadBySdl, APadDrivesEveryPopupTemplate) {
  // No Pad option here: the gamepad has to come from SDL, or Open's device check would prove
  // nothing.
  Rig rig({.Runtime = PopupTests::ShippedAssets()});
  PopupTests::PooledTemplates templates{rig.runtime};
  PopupGamepad popups(rig);
  SdlPadDriver pad(rig);
  pad.Open();
  if (HasFatalFailure()) return;
  pad.Press(Pad::Left);  // a pad in hand: the screens are navigated
  ASSERT_EQ(rig.vm->CursorState(), E_CursorState::Navigate);
  popups.DriveEveryTemplate(pad);
  popups.NestedCloseNewestFirst(pad);
}

}  // namespace
