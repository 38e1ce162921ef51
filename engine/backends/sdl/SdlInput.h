#pragma once
// SDL events to input-system control changes. TranslateSdlInput is pure (its state is the
// finger slots and the coordinates): keys, mouse, fingers, game controllers and other
// joysticks become changes named by device and control, the mouse's and the primary finger's
// movement their deltas, gyroscope readings (a pad's, or a sensor's) a gyroscope's angular
// velocity; non-finite readings are dropped. SdlInputFeed applies them to an InputSystem,
// opening and closing pads as SDL plugs them in and out, with a gyroscope device for each pad
// or sensor that has one.
#include "engine/backends/sdl/SdlEvents.h"
#include "engine/input/InputSystem.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

struct SdlInputChange {
  enum class What { Control, DeviceAdded, DeviceRemoved } Kind = What::Control;
  Input::DeviceKind Device = Input::DeviceKind::Keyboard;
  // SDL's instance id for pads and joysticks; a device index for DeviceAdded; 0 otherwise.
  std::int32_t Instance = 0;
  // A gyroscope's reading: from SDL's sensor API (Instance a sensor's), else from a pad's.
  bool FromSensor = false;
  std::string Control;
  Input::InputValue Value;
};

struct SdlInputState {
  // SDL finger ids to touch slots (touch0...); a finger past the last slot is ignored.
  std::map<std::int64_t, int> Fingers;
  // SDL's instance ids of the gyroscope sensors opened (other sensors' readings are not used).
  std::set<std::int32_t> GyroSensors;
};

// Appends the event's changes to out (none for an event input does not use).
void TranslateSdlInput(const SDL_Event& event, const SdlCoordinates& coordinates, SdlInputState& state,
                       std::vector<SdlInputChange>& out);
// The keyboard control of an SDL key code, or nullptr.
const char* SdlKeyControl(int sdlKeycode);

class SdlInputFeed {
 public:
  explicit SdlInputFeed(Input::InputSystem& input);
  ~SdlInputFeed();
  SdlInputFeed(const SdlInputFeed&) = delete;
  SdlInputFeed& operator=(const SdlInputFeed&) = delete;

  // Adds the keyboard and mouse and opens the game controller and joystick subsystem (false
  // with error set when it cannot: no pads then); pads already plugged in arrive as added events.
  // Gyroscope sensors SDL finds are opened, each a gyroscope device (none found: none added).
  bool Open(std::string& error);
  void Handle(const SDL_Event& event, const SdlCoordinates& coordinates);

 private:
  void Apply(const SdlInputChange& change);
  void Add(const SdlInputChange& change);
  Input::InputDevice* Find(const SdlInputChange& change);
  Input::InputDevice* FindGyroscope(const SdlInputChange& change);
  void OpenSensors();

  Input::InputSystem& _input;
  SdlInputState _state;
  std::vector<SdlInputChange> _changes;
  struct Opened {
    Input::InputDevice* Device;
    void* Handle;  // SDL_GameController* or SDL_Joystick*
  };
  std::map<std::int32_t, Opened> _pads;  // by SDL instance id
  // By source (sensor or pad) and SDL instance id.
  std::map<std::pair<bool, std::int32_t>, Input::InputDevice*> _gyroscopes;
  std::map<std::int32_t, void*> _sensors;  // SDL_Sensor* by instance id
  Input::InputDevice* _keyboard = nullptr;
  Input::InputDevice* _mouse = nullptr;
  Input::InputDevice* _touch = nullptr;
  bool _started = false;
  bool _sensorsStarted = false;
};

}  // namespace Engine
