// SDL events to control changes, and a real SDL virtual pad driving the shipped actions.
#include "engine/backends/sdl/SdlInput.h"
#include "engine/input/InputAssetReader.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SdlVirtualPad.h"

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Runs one event through TranslateSdlInput and prints each change as text, so a test can compare
// both the changes and their order. The state is the caller's: a fresh one isolates an event, a
// shared one carries fingers from event to event.
std::vector<std::string> Translate(const SDL_Event& e, SdlInputState& state) {
  SdlCoordinates c;
  c.width = 800;
  c.height = 600;
  // Two pixels per window unit, in an output of 800 by 600 pixels. Mouse x 10 becomes 10 * 2 + 0.5
  // = 20.5, and y 0 becomes 600 - 0.5 = 599.5, since y is turned to point up.
  c.scaleX = c.scaleY = 2;
  std::vector<SdlInputChange> changes;
  TranslateSdlInput(e, c, state, changes);
  std::vector<std::string> out;
  for (const auto& change : changes) {
    const std::string device = fmt::format("{}#{}", Input::DeviceKindName(change.Device), change.Instance);
    switch (change.Kind) {
      case SdlInputChange::What::DeviceAdded: out.push_back("added " + device); break;
      case SdlInputChange::What::DeviceRemoved: out.push_back("removed " + device); break;
      case SdlInputChange::What::Control:
        // {:g} prints 1 for 1.0 but keeps the sign of a negative zero, and it shows six digits, so
        // a value slightly past 1 would not pass as 1.
        out.push_back(fmt::format("{} {}={:g},{:g}", device, change.Control, change.Value.x, change.Value.y));
        break;
    }
  }
  return out;
}

// Zeroes the whole union first, so a field that a row leaves out reads as 0. The button rows rely
// on it: their position 0.5,599.5 comes from x = 0 and y = 0.
SDL_Event Event(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Each row pairs one event with the full, ordered list of changes it must give; an empty list
// means the event is ignored.
TEST(SdlInput, EachEventBecomesTheControlChangesOfItsDevice) {
  struct Row {
    const char* Name;
    SDL_Event Event;
    std::vector<std::string> Changes;
  };
  std::vector<Row> rows;
  // Only the keycode is set and the scancode stays 0, so the control's name can come from the
  // keycode alone.
  auto key = [](Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e = Event(type);
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  };
  rows.push_back({"escape", key(SDL_KEYDOWN, SDLK_ESCAPE), {"Keyboard#0 escape=1,0"}});
  rows.push_back({"return", key(SDL_KEYUP, SDLK_RETURN), {"Keyboard#0 enter=0,0"}});
  rows.push_back({"keypad enter", key(SDL_KEYDOWN, SDLK_KP_ENTER), {"Keyboard#0 numpadEnter=1,0"}});
  rows.push_back({"a letter", key(SDL_KEYDOWN, SDLK_w), {"Keyboard#0 w=1,0"}});
  // The key is already down when a repeat arrives, so it must not count as another press.
  rows.push_back({"a key repeat", key(SDL_KEYDOWN, SDLK_w, 1), {}});
  rows.push_back({"a key no control has", key(SDL_KEYDOWN, SDLK_PRINTSCREEN), {}});
  {
    SDL_Event e = Event(SDL_MOUSEMOTION);
    e.motion.x = 10;
    e.motion.y = 0;
    rows.push_back({"mouse motion, in pixels with y up", e, {"Mouse#0 position=20.5,599.5"}});
    // SDL also makes mouse events out of touches. The finger events already report that touch, so
    // taking these too would move two devices for one gesture.
    e.motion.which = SDL_TOUCH_MOUSEID;
    rows.push_back({"mouse motion made from a touch", e, {}});
  }
  {
    SDL_Event e = Event(SDL_MOUSEBUTTONDOWN);
    e.button.button = SDL_BUTTON_LEFT;
    // The position comes before the button, so whatever reacts to the press already has the place
    // of the click. The left button also drives "press"; the right one does not.
    rows.push_back({"left button", e, {"Mouse#0 position=0.5,599.5", "Mouse#0 leftButton=1,0", "Mouse#0 press=1,0"}});
    e.button.button = SDL_BUTTON_RIGHT;
    e.type = SDL_MOUSEBUTTONUP;
    rows.push_back({"right button up", e, {"Mouse#0 position=0.5,599.5", "Mouse#0 rightButton=0,0"}});
  }
  {
    SDL_Event e = Event(SDL_MOUSEWHEEL);
    e.wheel.preciseY = 1;
    // Flipped means SDL's values are reversed, so both axes are negated: y 1 becomes -1 and x 0
    // becomes -0, which is why the text reads "-0". The second change returns scroll to 0, as SDL
    // sends no event for the end of a step.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    rows.push_back({"a flipped wheel step, then rest", e, {"Mouse#0 scroll=-0,-1", "Mouse#0 scroll=0,0"}});
  }
  {
    SDL_Event e = Event(SDL_CONTROLLERBUTTONDOWN);
    e.cbutton.which = 7;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    rows.push_back({"pad A is south", e, {"Gamepad#7 buttonSouth=1,0"}});
    e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    rows.push_back({"pad B is east", e, {"Gamepad#7 buttonEast=1,0"}});
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    e.type = SDL_CONTROLLERBUTTONUP;
    rows.push_back({"d-pad left up", e, {"Gamepad#7 dpad/left=0,0"}});
  }
  {
    SDL_Event e = Event(SDL_CONTROLLERAXISMOTION);
    e.caxis.which = 7;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // The lowest 16-bit value has no positive counterpart. Divided by 32767 and negated it would
    // be 1.00003, which the text would show, so the result has to stay within 1.
    e.caxis.value = -32768;
    rows.push_back({"left stick pushed up (SDL's y is down)", e, {"Gamepad#7 leftStick/y=1,0"}});
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = 32767;
    rows.push_back({"right trigger", e, {"Gamepad#7 rightTrigger=1,0"}});
  }
  {
    SDL_Event e = Event(SDL_JOYAXISMOTION);
    e.jaxis.which = 3;
    e.jaxis.axis = 0;
    e.jaxis.value = -32767;
    rows.push_back({"joystick x", e, {"Joystick#3 stick/x=-1,0"}});
    // The value is still -32767 from the row before, so only the axis number makes this row empty.
    e.jaxis.axis = 4;
    rows.push_back({"a joystick axis past the stick", e, {}});
    // The button number stays 0 from Event, which is the trigger. Later buttons are named counting
    // from one, so number 3 is button4.
    SDL_Event b = Event(SDL_JOYBUTTONDOWN);
    b.jbutton.which = 3;
    rows.push_back({"joystick button 0 is the trigger", b, {"Joystick#3 trigger=1,0"}});
    b.jbutton.button = 3;
    rows.push_back({"joystick button 3", b, {"Joystick#3 button4=1,0"}});
  }
  {
    SDL_Event e = Event(SDL_CONTROLLERDEVICEADDED);
    // SDL puts a device index in an added event but an instance id in a removed one. The number in
    // "added Gamepad#0" is therefore not the number that later events of that pad carry.
    e.cdevice.which = 0;
    rows.push_back({"a pad plugged in", e, {"added Gamepad#0"}});
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 12;
    rows.push_back({"a pad unplugged", e, {"removed Gamepad#12"}});
    e.type = SDL_JOYDEVICEADDED;
    e.jdevice.which = 1;
    rows.push_back({"a joystick plugged in", e, {"added Joystick#1"}});
  }
  for (const Row& row : rows) {
    // A new state for each row keeps one event from influencing the next, so rows can be added or
    // moved freely.
    SdlInputState state;
    EXPECT_EQ(Translate(row.Event, state), row.Changes) << row.Name;
  }
}

// One state runs through all the steps, so their order matters: 77 takes slot 0 and 99 slot 1,
// then 77 lifts and 55 takes the freed slot 0.
TEST(SdlInput, FingersTakeTheFirstFreeTouchSlot) {
  SdlInputState state;
  // SDL gives finger positions as fractions of the window with y down. With 800 by 600 pixels,
  // 0.25 and 0.5 become x 200 and y (1 - 0.5) * 600 = 300.
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e = Event(type);
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return Translate(e, state);
  };
  // The first finger down also drives the touchscreen's own position and press; the second one,
  // below, changes only its own slot.
  EXPECT_EQ(finger(SDL_FINGERDOWN, 77, 0.5f, 0.0f),
            (std::vector<std::string>{"Touchscreen#0 touch0/position=400,600", "Touchscreen#0 touch0=400,600",
                                      "Touchscreen#0 position=400,600", "Touchscreen#0 touch0/press=1,0",
                                      "Touchscreen#0 press=1,0"}));
  EXPECT_EQ(finger(SDL_FINGERDOWN, 99, 0.25f, 0.5f),
            (std::vector<std::string>{"Touchscreen#0 touch1/position=200,300", "Touchscreen#0 touch1=200,300",
                                      "Touchscreen#0 touch1/press=1,0"}));
  // The touchscreen's press ends with the primary finger, even though 99 is still down.
  EXPECT_EQ(finger(SDL_FINGERUP, 77, 0.5f, 0.0f).back(), "Touchscreen#0 press=0,0");
  EXPECT_EQ(finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f), std::vector<std::string>{});  // lifted already
  EXPECT_EQ(finger(SDL_FINGERDOWN, 55, 0.0f, 1.0f).front(), "Touchscreen#0 touch0/position=0,0");
  // A finger keeps its slot while it is down, whatever happens in the others.
  EXPECT_EQ(finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f).front(), "Touchscreen#0 touch1/position=400,300");
  // 99 and 55 are still down, so only eight of these twenty fingers find a slot and the other
  // twelve are dropped.
  for (int id = 0; id < 20; ++id) finger(SDL_FINGERDOWN, 1000 + id, 0, 0);
  EXPECT_EQ(state.Fingers.size(), 10u);  // the slots there are
}

TEST(SdlInput, MovementsBecomeDeltasAndGyroscopeReadingsAngularVelocity) {
  struct Row {
    const char* Name;
    SDL_Event Event;
    std::vector<std::string> Changes;
  };
  std::vector<Row> rows;
  {
    SDL_Event e = Event(SDL_MOUSEMOTION);
    e.motion.x = 10;
    e.motion.xrel = 3;
    e.motion.yrel = 2;
    // A delta is scaled but not shifted by half a pixel: 3 * 2 = 6, and 2 down becomes -4. A
    // motion without relative movement gives no delta change at all, as the rows of the first test
    // show.
    rows.push_back({"mouse motion, its delta in pixels with y up", e,
                    {"Mouse#0 position=20.5,599.5", "Mouse#0 delta=6,-4"}});
  }
  {
    SDL_Event e = Event(SDL_CONTROLLERSENSORUPDATE);
    e.csensor.which = 7;
    e.csensor.sensor = SDL_SENSOR_GYRO;
    e.csensor.data[0] = 0.5f;
    e.csensor.data[1] = -1;
    e.csensor.data[2] = 2;
    rows.push_back({"a pad's gyroscope", e, {"Gyroscope#7 angularVelocity=0.5,-1,2 pad"}});
    // One bad component drops the whole reading, though x and z are still finite.
    e.csensor.data[1] = std::numeric_limits<float>::quiet_NaN();
    rows.push_back({"a pad's non-finite reading", e, {}});
    e.csensor.sensor = SDL_SENSOR_ACCEL;
    // The reading is finite again, so the sensor's kind is the only reason left to ignore it.
    e.csensor.data[1] = 9.8f;
    rows.push_back({"a pad's accelerometer is not used", e, {}});
  }
  {
    SDL_Event e = Event(SDL_SENSORUPDATE);
    // SDL's sensor event does not say what kind of sensor sent it. Id 4 is accepted because the
    // loop below puts it in GyroSensors; id 5 is not there and gives nothing.
    e.sensor.which = 4;
    e.sensor.data[0] = 1;
    rows.push_back({"a gyroscope sensor opened", e, {"Gyroscope#4 angularVelocity=1,0,0 sensor"}});
    e.sensor.which = 5;
    rows.push_back({"another sensor (not a gyroscope)", e, {}});
    e.sensor.which = 4;
    e.sensor.data[2] = std::numeric_limits<float>::infinity();
    rows.push_back({"a sensor's non-finite reading", e, {}});
  }
  for (const Row& row : rows) {
    SdlInputState state;
    state.GyroSensors.insert(4);
    // Translate prints only x and y, so the rows are translated here with the same coordinates and
    // gyroscopes get their z and source added.
    SdlCoordinates c;
    c.width = 800;
    c.height = 600;
    c.scaleX = c.scaleY = 2;
    std::vector<SdlInputChange> changes;
    TranslateSdlInput(row.Event, c, state, changes);
    std::vector<std::string> out;
    for (const auto& change : changes) {
      std::string text = fmt::format("{}#{} {}={:g},{:g}", Input::DeviceKindName(change.Device), change.Instance,
                                     change.Control, change.Value.x, change.Value.y);
      // Pads and separate sensors both report as a Gyroscope with a number; FromSensor is what
      // tells the two sources apart.
      if (change.Device == Input::DeviceKind::Gyroscope)
        text += fmt::format(",{:g} {}", change.Value.z, change.FromSensor ? "sensor" : "pad");
      out.push_back(text);
    }
    EXPECT_EQ(out, row.Changes) << row.Name;
  }

  // The primary finger's movement is the touchscreen's delta; another finger's is not.
  SdlInputState state;
  // The position stays at the centre and only the movement varies. Like positions, movements are
  // fractions of the window: 0.25 * 800 = 200, and 0.5 * 600 = 300 turned negative because y
  // points up.
  auto finger = [&](Uint32 type, SDL_FingerID id, float dx, float dy) {
    SDL_Event e = Event(type);
    e.tfinger.fingerId = id;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    e.tfinger.dx = dx;
    e.tfinger.dy = dy;
    return Translate(e, state);
  };
  finger(SDL_FINGERDOWN, 1, 0, 0);
  finger(SDL_FINGERDOWN, 2, 0, 0);
  EXPECT_EQ(finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f).back(), "Touchscreen#0 delta=200,-300");
  // The last change is the slot's own press, so no touchscreen delta follows it.
  EXPECT_EQ(finger(SDL_FINGERMOTION, 2, 0.25f, 0.5f).back(), "Touchscreen#0 touch1/press=1,0");
}

// A virtual pad SDL treats as a game controller, under the dummy video driver.
class SdlVirtualPad : public ::testing::Test {
 protected:
  // The environment is set before SDL_Init, which picks its video driver then. Background events
  // are allowed because SDL otherwise drops joystick input while no window has the focus. The
  // input system is attached to the runtime, so Tick drives the actions.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::string error;
    auto loaded = Input::LoadInputActionAsset(
        std::filesystem::path(HALFDAY_SOURCE_DIR) / "assets/input/VirtualMouseInput.json", &error);
    ASSERT_TRUE(loaded) << error;
    _asset = std::move(loaded);
    _asset->Enable();
    _input.AddAsset(_asset);
    _input.AttachTo(_runtime);
    _feed = std::make_unique<SdlInputFeed>(_input);
    ASSERT_TRUE(_feed->Open(error)) << error;
    // Records each phase change as "Map/Action Phase Device", in the order they happen, for Frame
    // to return.
    _input.ActionChange.Add([this](const Input::ActionContext& c) {
      _events.push_back(c.Action->FullName() + " " + std::string(Input::ActionPhaseName(c.Phase)) + " " +
                        (c.Device ? std::string(Input::DeviceKindName(c.Device->Kind())) : "none"));
    });
  }
  // The joystick is closed and the feed destroyed while SDL is still running; SDL_Quit has to come
  // last.
  void TearDown() override {
    if (_joystick) SDL_JoystickClose(_joystick);
    _feed.reset();
    _input.Detach();
    SDL_Quit();
  }
  void Attach() {
    _index = TestSupport::AttachVirtualPad();
    ASSERT_GE(_index, 0) << SDL_GetError();
    _joystick = SDL_JoystickOpen(_index);
    ASSERT_TRUE(_joystick) << SDL_GetError();
  }
  // Hands SDL's events to the feed and runs one frame; returns the phase changes.
  std::vector<std::string> Frame() {
    // Cleared first, so the result holds this frame's changes only.
    _events.clear();
    SDL_Event e;
    // Each pass updates the joysticks and drains the queue, so a change that shows only at a later
    // update still arrives within this frame.
    for (int pass = 0; pass < 3; ++pass) {
      SDL_JoystickUpdate();
      while (SDL_PollEvent(&e)) _feed->Handle(e, _coordinates);
    }
    _runtime.Tick();
    return _events;
  }

  Runtime _runtime;
  Input::InputSystem _input;
  std::shared_ptr<Input::InputActionAsset> _asset;
  std::unique_ptr<SdlInputFeed> _feed;
  SdlCoordinates _coordinates;
  // Non-null while the pad is open here. A test that closes it must set it back to null, or
  // TearDown closes it a second time.
  SDL_Joystick* _joystick = nullptr;
  // The device index, which SDL_JoystickDetachVirtual needs; the button and axis calls take the
  // opened joystick instead.
  int _index = -1;
  std::vector<std::string> _events;
};

TEST_F(SdlVirtualPad, PluggedInItDrivesTheActionsAndUnpluggedItCancelsThem) {
  Frame();
  EXPECT_EQ(_input.FindDevice(Input::DeviceKind::Gamepad), nullptr);
  Attach();
  Frame();
  Input::InputDevice* pad = _input.FindDevice(Input::DeviceKind::Gamepad);
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->Name(), "Test pad");
  EXPECT_EQ(_input.FindDevice(Input::DeviceKind::Joystick), nullptr);  // a game controller, once

  SDL_JoystickSetVirtualButton(_joystick, SDL_CONTROLLER_BUTTON_A, 1);
  // Click performs on the press and again on the release below, without Started or Canceled.
  // Submit starts and performs on the press and is canceled by the release.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"VirtualMouse/Click Performed Gamepad", "UINav/Submit Started Gamepad",
                                               "UINav/Submit Performed Gamepad"}));
  // Both buttons change before one frame, so A's release and B's press are handled together, A's
  // first.
  SDL_JoystickSetVirtualButton(_joystick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(_joystick, SDL_CONTROLLER_BUTTON_B, 1);
  EXPECT_EQ(Frame(),
            (std::vector<std::string>{"VirtualMouse/Click Performed Gamepad", "UINav/Submit Canceled Gamepad",
                                      "VirtualMouse/Cancel Started Gamepad", "VirtualMouse/Cancel Performed Gamepad",
                                      "UINav/Cancel Started Gamepad", "UINav/Cancel Performed Gamepad"}));
  SDL_JoystickSetVirtualAxis(_joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_EQ(Frame(),
            (std::vector<std::string>{"VirtualMouse/Move Started Gamepad", "VirtualMouse/Move Performed Gamepad"}));
  EXPECT_NEAR(_asset->FindAction("VirtualMouse/Move")->Value().x, 1.0f, 1e-4);

  SDL_JoystickClose(_joystick);
  _joystick = nullptr;
  // B is still held and the stick still pushed when the pad goes, so Move and both Cancel actions
  // are canceled. A was released earlier, so Click and Submit stay silent.
  ASSERT_EQ(SDL_JoystickDetachVirtual(_index), 0) << SDL_GetError();
  // SDL lets go of the pad's axes, then its buttons, before it reports the removal.
  EXPECT_EQ(Frame(),
            (std::vector<std::string>{"VirtualMouse/Move Canceled Gamepad", "VirtualMouse/Cancel Canceled Gamepad",
                                      "UINav/Cancel Canceled Gamepad"}));
  EXPECT_EQ(_input.FindDevice(Input::DeviceKind::Gamepad), nullptr);
}

}  // namespace
