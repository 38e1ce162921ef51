#pragma once
// The virtual mouse's action asset (assets/input/VirtualMouseInput.json) with its four maps and
// every action looked up by name once. A file that cannot be read, or that lacks a map or an
// action the game uses, is an error naming the file and what is missing; the wrapper is then
// inert (Valid() false, no asset). Bindings the reader drops (an unknown path or processor) are
// warnings it already names.
#include "engine/input/InputAction.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Halfday {

class VirtualMouseInput {
 public:
  struct DefaultMap {
    Engine::Input::InputActionMap* Map = nullptr;
    Engine::Input::InputAction *Pause = nullptr, *SkipVDO = nullptr, *PlayVDO = nullptr, *SeekVDO = nullptr,
                               *VRPan = nullptr, *OpenGameplayTimeline = nullptr;
  };
  struct TimelineMap {
    Engine::Input::InputActionMap* Map = nullptr;
    Engine::Input::InputAction *Pan = nullptr, *Zoom = nullptr;
  };
  struct VirtualMouseMap {
    Engine::Input::InputActionMap* Map = nullptr;
    Engine::Input::InputAction *Point = nullptr, *Move = nullptr, *Click = nullptr, *Cancel = nullptr,
                               *SwitchToUINav = nullptr;
  };
  struct UINavMap {
    Engine::Input::InputActionMap* Map = nullptr;
    Engine::Input::InputAction *Navigate = nullptr, *Submit = nullptr, *Cancel = nullptr, *Point = nullptr,
                               *ScrollWheel = nullptr, *MiddleClick = nullptr, *RightClick = nullptr,
                               *TrackedDevicePosition = nullptr, *TrackedDeviceOrientation = nullptr;
  };

  // The shipped file under the application's assets folder.
  static std::filesystem::path ShippedFile();

  // Reads the file; a failure is logged as an error and leaves the wrapper inert.
  explicit VirtualMouseInput(const std::filesystem::path& file = ShippedFile());
  ~VirtualMouseInput();
  VirtualMouseInput(const VirtualMouseInput&) = delete;
  VirtualMouseInput& operator=(const VirtualMouseInput&) = delete;

  bool Valid() const { return _asset != nullptr; }
  const std::string& Error() const { return _error; }
  // Held by the wrapper; the input system holds it weakly.
  const std::shared_ptr<Engine::Input::InputActionAsset>& Asset() const { return _asset; }

  // Every map at once; nothing when inert.
  void Enable();
  void Disable();

  const DefaultMap& Default() const { return _default; }
  const TimelineMap& Timeline() const { return _timeline; }
  const VirtualMouseMap& VirtualMouse() const { return _virtualMouse; }
  const UINavMap& UINav() const { return _uiNav; }

 private:
  bool Bind(const std::filesystem::path& file);

  std::shared_ptr<Engine::Input::InputActionAsset> _asset;
  std::string _error;
  DefaultMap _default;
  TimelineMap _timeline;
  VirtualMouseMap _virtualMouse;
  UINavMap _uiNav;
};

}  // namespace Halfday
