/*
 * Turns SDL events into named control changes and applies them to an InputSystem. Handle empties a
 * shared list, lets TranslateSdlInput append what one event means, then passes the changes in
 * order to Apply, which plugs a pad in or out or sets a control on the device that Find returns.
 * The translator calls no SDL function; what it remembers between events is which finger holds
 * which touch slot. The feed owns the SDL handles and keys them by instance id. Open comes first,
 * because it creates the keyboard and mouse devices and starts the pad subsystem, and the
 * InputSystem must outlive the feed.
 */
#include "engine/backends/sdl/SdlInput.h"

#include "engine/kernel/Log.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace Engine {

using Input::DeviceKind;
using Input::InputValue;

// Letters, digits and function keys are found by their offset from the first key of the run, the
// rest by the switch. The three tables are static and built on the first call, so the returned
// pointers stay valid after it returns. SDLK_c is offset 2 and gives "c"; SDLK_7 gives "digit7".
const char* SdlKeyControl(int keycode) {
  static const std::array<std::string, 26> letters = [] {
    std::array<std::string, 26> out;
    for (int i = 0; i < 26; ++i) out[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('a' + i));
    return out;
  }();
  static const std::array<std::string, 10> digits = [] {
    std::array<std::string, 10> out;
    for (int i = 0; i < 10; ++i) out[static_cast<std::size_t>(i)] = "digit" + std::to_string(i);
    return out;
  }();
  // Function keys count from 1 while the table counts from 0, hence the + 1: SDLK_F5 is offset 4
  // and reads "f5".
  static const std::array<std::string, 12> functions = [] {
    std::array<std::string, 12> out;
    for (int i = 0; i < 12; ++i) out[static_cast<std::size_t>(i)] = "f" + std::to_string(i + 1);
    return out;
  }();
  if (keycode >= SDLK_a && keycode <= SDLK_z) return letters[static_cast<std::size_t>(keycode - SDLK_a)].c_str();
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return digits[static_cast<std::size_t>(keycode - SDLK_0)].c_str();
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return functions[static_cast<std::size_t>(keycode - SDLK_F1)].c_str();
  switch (keycode) {
    case SDLK_ESCAPE: return "escape";
    case SDLK_RETURN: return "enter";
    case SDLK_KP_ENTER: return "numpadEnter";
    case SDLK_SPACE: return "space";
    case SDLK_TAB: return "tab";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_DELETE: return "delete";
    case SDLK_BACKQUOTE: return "backquote";
    case SDLK_UP: return "upArrow";
    case SDLK_DOWN: return "downArrow";
    case SDLK_LEFT: return "leftArrow";
    case SDLK_RIGHT: return "rightArrow";
    case SDLK_LSHIFT: return "leftShift";
    case SDLK_RSHIFT: return "rightShift";
    case SDLK_LCTRL: return "leftCtrl";
    case SDLK_RCTRL: return "rightCtrl";
    case SDLK_LALT: return "leftAlt";
    case SDLK_RALT: return "rightAlt";
    case SDLK_HOME: return "home";
    case SDLK_END: return "end";
    case SDLK_PAGEUP: return "pageUp";
    case SDLK_PAGEDOWN: return "pageDown";
    default: return nullptr;
  }
}

namespace {

// Face buttons are named by their place on the pad, not by their letter. A button with no case
// gives nullptr, which the translator turns into no change.
const char* PadButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "buttonSouth";
    case SDL_CONTROLLER_BUTTON_B: return "buttonEast";
    case SDL_CONTROLLER_BUTTON_X: return "buttonWest";
    case SDL_CONTROLLER_BUTTON_Y: return "buttonNorth";
    case SDL_CONTROLLER_BUTTON_BACK: return "select";
    case SDL_CONTROLLER_BUTTON_START: return "start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "leftStickPress";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "rightStickPress";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "rightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "dpad/up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "dpad/down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "dpad/left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "dpad/right";
    default: return nullptr;
  }
}

// SDL's axes run -32768..32767 with y down; controls run -1..1 with y up.
float Axis(int raw, bool flip) {
  // The negative end is one step longer than the positive: -32768 / 32767 is just below -1, so the
  // clamp is what keeps the range exact. With flip, a stick pushed fully up (-32768) becomes 1.
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  return flip ? -v : v;
}

// Adds half a pixel so that the result is the centre of the pixel, not its corner. At scale 1 and
// height 600, window point (0, 0) gives (0.5, 599.5) and window row 599 gives y = 0.5.
Vector2 FromWindow(const SdlCoordinates& c, float x, float y) {
  return {x * c.scaleX + 0.5f, c.height - y * c.scaleY - 0.5f};
}

// Leaves Kind at Control and FromSensor at false. Plug events and sensor readings set those fields
// themselves.
SdlInputChange Change(DeviceKind device, std::int32_t instance, std::string control, InputValue value) {
  SdlInputChange change;
  change.Device = device;
  change.Instance = instance;
  change.Control = std::move(control);
  change.Value = value;
  return change;
}

InputValue Button(bool down) { return {down ? 1.0f : 0.0f, 0}; }
InputValue Vector(Vector2 v) { return {v.x, v.y, Input::ControlKind::Vector2}; }

// Reads three floats from data; z follows the kind in the initialiser. One NaN or infinite
// component drops the whole reading. FromSensor goes along because pads and sensors are numbered
// separately, so the instance alone could name either.
void Gyroscope(std::int32_t instance, bool fromSensor, const float* data, std::vector<SdlInputChange>& out) {
  SdlInputChange change = Change(DeviceKind::Gyroscope, instance, "angularVelocity",
                                 {data[0], data[1], Input::ControlKind::Vector3, data[2]});
  if (!change.Value.IsFinite()) return;
  change.FromSensor = fromSensor;
  out.push_back(std::move(change));
}

// Writes a slot's own controls and, for slot 0, the unnumbered "position" and "press" as well:
// five changes for slot 0, three for any other. Positions go before presses, so when a press is
// applied the position is already that of the finger.
void Touch(int slot, bool pressed, Vector2 position, std::vector<SdlInputChange>& out) {
  const std::string touch = "touch" + std::to_string(slot);
  out.push_back(Change(DeviceKind::Touchscreen, 0, touch + "/position", Vector(position)));
  out.push_back(Change(DeviceKind::Touchscreen, 0, touch, Vector(position)));
  if (slot == 0) out.push_back(Change(DeviceKind::Touchscreen, 0, "position", Vector(position)));
  out.push_back(Change(DeviceKind::Touchscreen, 0, touch + "/press", Button(pressed)));
  if (slot == 0) out.push_back(Change(DeviceKind::Touchscreen, 0, "press", Button(pressed)));
}

}  // namespace

// Touch events alter state.Fingers, so they must be passed once each and in the order SDL sent
// them. A return without an append means that the event has no effect on input.
void TranslateSdlInput(const SDL_Event& e, const SdlCoordinates& c, SdlInputState& state,
                       std::vector<SdlInputChange>& out) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key makes SDL send further key-down events marked as repeats. Dropping them leaves
      // one change for the press and one for the release.
      if (e.key.repeat) return;
      if (const char* key = SdlKeyControl(e.key.keysym.sym))
        out.push_back(Change(DeviceKind::Keyboard, 0, key, Button(e.type == SDL_KEYDOWN)));
      return;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as mouse events under this id. Letting them through would move
      // the mouse while the touchscreen is already reporting the finger.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      out.push_back(Change(DeviceKind::Mouse, 0, "position",
                           Vector(FromWindow(c, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)))));
      // A delta is a difference, so it takes the scale and the y flip but neither the height nor
      // the half pixel. At scale 2, a relative motion of (3, 4) becomes (6, -8).
      if (e.motion.xrel != 0 || e.motion.yrel != 0)
        out.push_back(Change(DeviceKind::Mouse, 0, "delta",
                             Vector({static_cast<float>(e.motion.xrel) * c.scaleX,
                                     -static_cast<float>(e.motion.yrel) * c.scaleY})));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const char* button = e.button.button == SDL_BUTTON_LEFT     ? "leftButton"
                           : e.button.button == SDL_BUTTON_RIGHT  ? "rightButton"
                           : e.button.button == SDL_BUTTON_MIDDLE ? "middleButton"
                                                                  : nullptr;
      // Other buttons, such as side buttons, yield nothing, not even a position.
      if (!button) return;
      // The position is sent ahead of the button so that a click is placed correctly even if no
      // motion event came just before it.
      out.push_back(Change(DeviceKind::Mouse, 0, "position",
                           Vector(FromWindow(c, static_cast<float>(e.button.x), static_cast<float>(e.button.y)))));
      out.push_back(Change(DeviceKind::Mouse, 0, button, Button(down)));
      if (e.button.button == SDL_BUTTON_LEFT) out.push_back(Change(DeviceKind::Mouse, 0, "press", Button(down)));
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      Vector2 scroll{e.wheel.preciseX, e.wheel.preciseY};
      // With a flipped direction SDL reports the wheel values with opposite sign; multiplying by
      // -1 undoes that.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) scroll = scroll * -1.0f;
      // A wheel step is one change and back: the scroll control rests at zero.
      out.push_back(Change(DeviceKind::Mouse, 0, "scroll", Vector(scroll)));
      out.push_back(Change(DeviceKind::Mouse, 0, "scroll", Vector({0, 0})));
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window, so they scale by the renderer's
      // size instead of scaleX and scaleY. At height 800, a finger at y = 0.25 lands on 800 - 200
      // = 600.
      const Vector2 position{e.tfinger.x * c.width, c.height - e.tfinger.y * c.height};
      auto it = state.Fingers.find(e.tfinger.fingerId);
      // A slot is assigned on finger down alone. A second down for a finger already held keeps the
      // slot it has.
      if (e.type == SDL_FINGERDOWN && it == state.Fingers.end()) {
        int slot = 0;
        // Finds the lowest free slot: with 0 and 2 taken, the new finger gets 1. Held fingers
        // never move to another slot, so after finger 0 lifts, the next finger down becomes the
        // primary one.
        while (slot < Input::InputDevice::MaxTouches &&
               std::any_of(state.Fingers.begin(), state.Fingers.end(), [&](auto& f) { return f.second == slot; }))
          ++slot;
        // With all slots taken the finger is not recorded, so its later motion and release end at
        // the check below.
        if (slot == Input::InputDevice::MaxTouches) return;
        it = state.Fingers.emplace(e.tfinger.fingerId, slot).first;
      }
      if (it == state.Fingers.end()) return;
      const int slot = it->second;
      // The slot was copied out first because erasing invalidates the iterator. The slot is free
      // again from here, though the release itself is still sent under its number.
      if (e.type == SDL_FINGERUP) state.Fingers.erase(it);
      Touch(slot, e.type != SDL_FINGERUP, position, out);
      // dx and dy are fractions too: a dx of 0.1 at width 1000 is 100 pixels. Other fingers report
      // positions but no delta.
      if (e.type == SDL_FINGERMOTION && slot == 0 && (e.tfinger.dx != 0 || e.tfinger.dy != 0))
        out.push_back(Change(DeviceKind::Touchscreen, 0, "delta",
                             Vector({e.tfinger.dx * c.width, -e.tfinger.dy * c.height})));
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED: {
      const bool added = e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_JOYDEVICEADDED;
      const bool controller = e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED;
      SdlInputChange change;
      change.Kind = added ? SdlInputChange::What::DeviceAdded : SdlInputChange::What::DeviceRemoved;
      change.Device = controller ? DeviceKind::Gamepad : DeviceKind::Joystick;
      // Joystick events are read through cdevice as well, which works because SDL gives both
      // device events the same layout.
      change.Instance = e.cdevice.which;  // a device index when added, an instance id when removed
      out.push_back(change);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* button = PadButton(e.cbutton.button))
        out.push_back(Change(DeviceKind::Gamepad, e.cbutton.which, button, Button(e.type == SDL_CONTROLLERBUTTONDOWN)));
      return;
    case SDL_CONTROLLERAXISMOTION: {
      const char* axis = nullptr;
      bool flip = false, trigger = false;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: axis = "leftStick/x"; break;
        case SDL_CONTROLLER_AXIS_LEFTY: axis = "leftStick/y", flip = true; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: axis = "rightStick/x"; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: axis = "rightStick/y", flip = true; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: axis = "leftTrigger", trigger = true; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: axis = "rightTrigger", trigger = true; break;
        default: return;
      }
      float v = Axis(e.caxis.value, flip);
      // Keeps triggers within 0..1, where sticks use -1..1. A raw 16384 gives about 0.5.
      if (trigger) v = std::max(v, 0.0f);
      out.push_back(Change(DeviceKind::Gamepad, e.caxis.which, axis, {v, 0}));
      return;
    }
    case SDL_JOYAXISMOTION:
      // The first two axes form the stick, with axis 1 as y and therefore flipped. Further axes
      // are ignored.
      if (e.jaxis.axis > 1) return;
      out.push_back(Change(DeviceKind::Joystick, e.jaxis.which, e.jaxis.axis == 0 ? "stick/x" : "stick/y",
                           {Axis(e.jaxis.value, e.jaxis.axis == 1), 0}));
      return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // The limit keeps the button index below MaxJoystickButtons. Names count from 1 and the
      // first button has its own: index 0 is "trigger", index 1 is "button2", so "button1" is
      // never sent.
      if (e.jbutton.button >= Input::InputDevice::MaxJoystickButtons) return;
      out.push_back(
          Change(DeviceKind::Joystick, e.jbutton.which,
                 e.jbutton.button == 0 ? std::string("trigger") : "button" + std::to_string(e.jbutton.button + 1),
                 Button(e.type == SDL_JOYBUTTONDOWN)));
      return;
    case SDL_CONTROLLERSENSORUPDATE:
      // A pad's accelerometer reports through the same event, so the sensor type has to be
      // checked.
      if (e.csensor.sensor == SDL_SENSOR_GYRO) Gyroscope(e.csensor.which, false, e.csensor.data, out);
      return;
    case SDL_SENSORUPDATE:
      // This event carries no sensor type. Membership in GyroSensors, filled by OpenSensors, is
      // what tells that the reading is a gyroscope's.
      if (state.GyroSensors.count(e.sensor.which)) Gyroscope(e.sensor.which, true, e.sensor.data, out);
      return;
    default: return;
  }
}

SdlInputFeed::SdlInputFeed(Input::InputSystem& input) : _input(input) {}

// Handles are closed before the subsystems they belong to are shut down. Handle is a void pointer,
// so the device's kind decides which close function fits, which is why the devices must still
// exist here. The two flags limit the shutdown to subsystems that did start.
SdlInputFeed::~SdlInputFeed() {
  for (auto& [instance, opened] : _pads) {
    if (opened.Device->Kind() == DeviceKind::Gamepad)
      SDL_GameControllerClose(static_cast<SDL_GameController*>(opened.Handle));
    else SDL_JoystickClose(static_cast<SDL_Joystick*>(opened.Handle));
  }
  for (auto& [instance, sensor] : _sensors) SDL_SensorClose(static_cast<SDL_Sensor*>(sensor));
  if (_sensorsStarted) SDL_QuitSubSystem(SDL_INIT_SENSOR);
  if (_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

// Keyboard and mouse are added before anything can fail, so they work even when this returns
// false. Call it once: a second call would add both again.
bool SdlInputFeed::Open(std::string& error) {
  _keyboard = &_input.AddDevice(DeviceKind::Keyboard);
  _mouse = &_input.AddDevice(DeviceKind::Mouse);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
    error = std::string("SDL game controllers could not start: ") + SDL_GetError();
    return false;
  }
  _started = true;
  // Returns nothing to check: missing sensors are logged and do not make Open fail.
  OpenSensors();
  return true;
}

// The loop index is good just for asking the type and opening. Afterwards the instance id
// identifies the sensor, as that is what its events carry.
void SdlInputFeed::OpenSensors() {
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
    Log::Warning("Input: SDL's sensors could not start: {}", SDL_GetError());
    return;
  }
  _sensorsStarted = true;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_GYRO) continue;
    SDL_Sensor* sensor = SDL_SensorOpen(i);
    if (!sensor) {
      Log::Warning("Input: gyroscope sensor {} could not be opened: {}", i, SDL_GetError());
      continue;
    }
    const SDL_SensorID instance = SDL_SensorGetInstanceID(sensor);
    const char* name = SDL_SensorGetName(sensor);
    _sensors[instance] = sensor;
    // Lets the translator accept this sensor's readings. The map entry below then leads them to
    // their device; true in its key marks a sensor, false a pad.
    _state.GyroSensors.insert(instance);
    _gyroscopes[{true, instance}] = &_input.AddDevice(DeviceKind::Gyroscope, name ? name : "Gyroscope");
  }
}

// Looks the gyroscope up by source and instance, and adds one on the first reading of a known pad
// that has none yet. A null result makes Apply drop the reading.
Input::InputDevice* SdlInputFeed::FindGyroscope(const SdlInputChange& change) {
  auto it = _gyroscopes.find({change.FromSensor, change.Instance});
  if (it != _gyroscopes.end()) return it->second;
  // A pad that reports readings without announcing its sensor (SDL's virtual pads) has one too.
  auto pad = _pads.find(change.Instance);
  // A sensor's reading must not fall through to a pad that happens to have the same number.
  if (change.FromSensor || pad == _pads.end() || pad->second.Device->Kind() != DeviceKind::Gamepad) return nullptr;
  Input::InputDevice* gyroscope = &_input.AddDevice(DeviceKind::Gyroscope, pad->second.Device->Name() + " gyroscope");
  // Stored under the pad's key so that unplugging the pad finds and removes it.
  _gyroscopes[{false, change.Instance}] = gyroscope;
  return gyroscope;
}

// The list is a member so that its storage is reused from event to event. Clearing it first keeps
// the previous event's changes from being applied again.
void SdlInputFeed::Handle(const SDL_Event& event, const SdlCoordinates& coordinates) {
  _changes.clear();
  TranslateSdlInput(event, coordinates, _state, _changes);
  for (const SdlInputChange& change : _changes) Apply(change);
}

Input::InputDevice* SdlInputFeed::Find(const SdlInputChange& change) {
  switch (change.Device) {
    case DeviceKind::Keyboard: return _keyboard;
    case DeviceKind::Mouse: return _mouse;
    case DeviceKind::Touchscreen:
      // Created by the first touch, so a machine whose screen is never touched gets no touchscreen
      // device.
      if (!_touch) _touch = &_input.AddDevice(DeviceKind::Touchscreen);
      return _touch;
    case DeviceKind::Gamepad:
    case DeviceKind::Joystick: {
      // A game controller's joystick events come twice: once as the pad, once as a joystick.
      auto it = _pads.find(change.Instance);
      if (it == _pads.end() || it->second.Device->Kind() != change.Device) return nullptr;
      return it->second.Device;
    }
    case DeviceKind::Gyroscope: return FindGyroscope(change);
  }
  return nullptr;
}

// For an added device, Instance is an index that is of use for opening alone. The lasting instance
// id is read from the opened handle and becomes the key in _pads.
void SdlInputFeed::Add(const SdlInputChange& change) {
  const int index = change.Instance;
  if (change.Device == DeviceKind::Gamepad) {
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad) {
      Log::Warning("Input: game controller {} could not be opened: {}", index, SDL_GetError());
      return;
    }
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (_pads.count(instance)) {
      // SDL counts opens of the same pad, so this gives back the extra one and the stored handle
      // stays open.
      SDL_GameControllerClose(pad);  // SDL reports a pad present at start-up once more
      return;
    }
    const char* name = SDL_GameControllerName(pad);
    Input::InputDevice& device = _input.AddDevice(DeviceKind::Gamepad, name ? name : "Gamepad");
    // The device's address is kept until removal, so the InputSystem must not move its devices
    // meanwhile.
    _pads[instance] = {&device, pad};
    // A pad sends no gyroscope readings until its sensor is enabled. The device is added only once
    // that has succeeded.
    if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_GYRO) &&
        SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_GYRO, SDL_TRUE) == 0)
      _gyroscopes[{false, instance}] = &_input.AddDevice(DeviceKind::Gyroscope, device.Name() + " gyroscope");
    return;
  }
  if (SDL_IsGameController(index)) return;  // arrives as a game controller
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (!joystick) {
    Log::Warning("Input: joystick {} could not be opened: {}", index, SDL_GetError());
    return;
  }
  const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
  if (_pads.count(instance)) {
    SDL_JoystickClose(joystick);
    return;
  }
  const char* name = SDL_JoystickName(joystick);
  _pads[instance] = {&_input.AddDevice(DeviceKind::Joystick, name ? name : "Joystick"), joystick};
}

// Plug events change the set of devices, control changes set a value. Changes are applied in list
// order, which the translator relies on for positions before presses and for the wheel's return to
// zero.
void SdlInputFeed::Apply(const SdlInputChange& change) {
  switch (change.Kind) {
    case SdlInputChange::What::DeviceAdded: Add(change); return;
    case SdlInputChange::What::DeviceRemoved: {
      auto it = _pads.find(change.Instance);
      // SDL announces a controller's removal as a joystick's too. The kind check lets through the
      // one that matches how the pad was opened, so it is removed once.
      if (it == _pads.end() || it->second.Device->Kind() != change.Device) return;
      _input.RemoveDevice(*it->second.Device);
      if (auto gyroscope = _gyroscopes.find({false, change.Instance}); gyroscope != _gyroscopes.end()) {
        _input.RemoveDevice(*gyroscope->second);
        _gyroscopes.erase(gyroscope);
      }
      // Goes by change.Device, which the check above showed to equal the device's kind, because
      // the device itself has already been removed. The entry is erased last, as its handle is
      // still needed here.
      if (change.Device == DeviceKind::Gamepad)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.Handle));
      else SDL_JoystickClose(static_cast<SDL_Joystick*>(it->second.Handle));
      _pads.erase(it);
      return;
    }
    case SdlInputChange::What::Control:
      // A change whose device is not known, such as a button of a pad that failed to open, is
      // dropped.
      if (Input::InputDevice* device = Find(change)) _input.Set(*device, change.Control, change.Value);
      return;
  }
}

}  // namespace Engine
