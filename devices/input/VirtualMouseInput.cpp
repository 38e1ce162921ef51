/*
 * Loads the virtual mouse's action asset and resolves its maps and actions to raw pointers, so
 * that later code needs no lookups by name. Bind stores the asset and then goes through the four
 * maps in order, stopping at the first one that fails and leaving its message in _error. The
 * constructor turns such a failure into an inert object by dropping the asset and the pointers
 * together. The pointers are therefore to be used only while Valid() is true.
 */
#include "devices/input/VirtualMouseInput.h"

#include "engine/input/InputAssetReader.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <fmt/format.h>

#include <initializer_list>
#include <utility>

namespace Halfday {

using Engine::Input::InputAction;
using Engine::Input::InputActionAsset;
using Engine::Input::InputActionMap;

namespace {

// Looks up one map and its actions, naming the first one missing.
class MapBinder {
 public:
  // Holds references to all three arguments, so it must not outlive them; Bind uses it as a local.
  MapBinder(InputActionAsset& asset, const std::filesystem::path& file, std::string& error)
      : _asset(asset), _file(file), _error(error) {}

  bool Map(const char* name, InputActionMap*& map,
           std::initializer_list<std::pair<const char*, InputAction**>> actions) {
    map = _asset.FindMap(name);
    if (!map) return Fail(fmt::format("{}: maps: no map \"{}\"", _file.string(), name));
    // The index only serves the error text. The walk has no bound of its own and relies on FindMap
    // returning an entry of Maps(). If the second map lacks "Pan", the message names maps[1].
    std::size_t index = 0;
    while (_asset.Maps()[index].get() != map) ++index;
    for (auto& [actionName, slot] : actions) {
      *slot = map->FindAction(actionName);
      if (!*slot)
        return Fail(fmt::format("{}: maps[{}].actions: map \"{}\" has no action \"{}\"", _file.string(), index,
                                name, actionName));
    }
    return true;
  }

 private:
  // Returns false so that callers can record the error and leave in one statement.
  bool Fail(std::string text) {
    _error = std::move(text);
    return false;
  }

  InputActionAsset& _asset;
  const std::filesystem::path& _file;
  std::string& _error;
};

}  // namespace

std::filesystem::path VirtualMouseInput::ShippedFile() {
  return Engine::Runtime::Current().App().AssetsPath() / "input" / "VirtualMouseInput.json";
}

VirtualMouseInput::VirtualMouseInput(const std::filesystem::path& file) {
  if (!Bind(file)) {
    Engine::Log::Error("VirtualMouseInput: {} (the virtual mouse stays inert)", _error);
    // A missing map or action is found after _asset has been set, so it must be reset for Valid()
    // to be false. The structs are cleared because slots filled before the failure would point
    // into the released asset.
    _asset.reset();
    _default = {};
    _timeline = {};
    _virtualMouse = {};
    _uiNav = {};
  }
}

// Others may share the asset through Asset() and keep it alive, so its actions are switched off
// explicitly.
VirtualMouseInput::~VirtualMouseInput() { Disable(); }

bool VirtualMouseInput::Bind(const std::filesystem::path& file) {
  std::unique_ptr<InputActionAsset> loaded = Engine::Input::LoadInputActionAsset(file, &_error);
  if (!loaded) return false;
  _asset = std::move(loaded);
  MapBinder bind(*_asset, file, _error);
  return bind.Map("Default", _default.Map,
                  {{"Pause", &_default.Pause},
                   {"SkipVDO", &_default.SkipVDO},
                   {"PlayVDO", &_default.PlayVDO},
                   {"SeekVDO", &_default.SeekVDO},
                   {"VRPan", &_default.VRPan},
                   {"OpenGameplayTimeline", &_default.OpenGameplayTimeline}}) &&
         bind.Map("Timeline", _timeline.Map, {{"Pan", &_timeline.Pan}, {"Zoom", &_timeline.Zoom}}) &&
         bind.Map("VirtualMouse", _virtualMouse.Map,
                  {{"Point", &_virtualMouse.Point},
                   {"Move", &_virtualMouse.Move},
                   {"Click", &_virtualMouse.Click},
                   {"Cancel", &_virtualMouse.Cancel},
                   {"SwitchToUINav", &_virtualMouse.SwitchToUINav}}) &&
         bind.Map("UINav", _uiNav.Map,
                  {{"Navigate", &_uiNav.Navigate},
                   {"Submit", &_uiNav.Submit},
                   {"Cancel", &_uiNav.Cancel},
                   {"Point", &_uiNav.Point},
                   {"ScrollWheel", &_uiNav.ScrollWheel},
                   {"MiddleClick", &_uiNav.MiddleClick},
                   {"RightClick", &_uiNav.RightClick},
                   {"TrackedDevicePosition", &_uiNav.TrackedDevicePosition},
                   {"TrackedDeviceOrientation", &_uiNav.TrackedDeviceOrientation}});
}

void VirtualMouseInput::Enable() {
  if (_asset) _asset->Enable();
}

void VirtualMouseInput::Disable() {
  if (_asset) _asset->Disable();
}

}  // namespace Halfday
