// The virtual mouse's hold on the scene's event system and its UI input module: the module
// takes the actions of the current state.
#include "devices/input/VirtualMouse.h"

namespace Halfday {

using Engine::Alive;
using Engine::InputSystemUIInputModule;
using Engine::Ref;
using Engine::Input::InputActionReference;

namespace {

// Gives shared ownership of the event system's module, or null if it has none, so that callers can
// keep a weak reference.
Ref<InputSystemUIInputModule> ModuleOf(const Engine::EventSystem& events) {
  InputSystemUIInputModule* module = InputSystemUIInputModule::Of(events);
  return module ? std::static_pointer_cast<InputSystemUIInputModule>(module->shared_from_this()) : nullptr;
}

}  // namespace

// A different event system replaces both cached references, and a null one clears them. If the
// event system is unchanged but its module has died, only the module is looked up again.
void VirtualMouse::RefreshEventSystem() {
  Engine::EventSystem* current = Engine::EventSystem::Current();
  Ref<Engine::EventSystem> cached = _cachedEventSystem.lock();
  if (current != cached.get()) {
    cached = current ? std::static_pointer_cast<Engine::EventSystem>(current->shared_from_this()) : nullptr;
    _cachedEventSystem = cached;
    _cachedInputModule = cached ? ModuleOf(*cached) : nullptr;
  } else if (Alive(cached) && !Alive(_cachedInputModule.lock())) {
    _cachedInputModule = ModuleOf(*cached);
  }
  Ref<InputSystemUIInputModule> module = _cachedInputModule.lock();
  // _inputModule is the module configured last, so an unchanged one is not set up again every
  // frame. A new cursor state alone does not pass this test; it needs its own call to
  // ConfigureModule.
  if (Alive(module) && module != _inputModule.lock()) ConfigureModule();
}

void VirtualMouse::ConfigureModule() {
  Ref<InputSystemUIInputModule> module = _cachedInputModule.lock();
  if (!Alive(module) || !_input || !_input->Valid()) return;
  const auto& asset = _input->Asset();
  module->SetActionsAsset(asset);
  // Each state clears the actions that only the other one uses, so pointer clicks and directional
  // navigation never drive the module together. Cancel is simply replaced.
  if (_cursorState == E_CursorState::Navigate) {
    module->SetLeftClickAction({});
    module->SetPointAction({});
    module->SetMoveAction(InputActionReference::Create(asset, _input->UINav().Navigate));
    module->SetSubmitAction(InputActionReference::Create(asset, _input->UINav().Submit));
    module->SetCancelAction(InputActionReference::Create(asset, _input->UINav().Cancel));
  } else {
    module->SetMoveAction({});
    module->SetSubmitAction({});
    module->SetLeftClickAction(InputActionReference::Create(asset, _input->VirtualMouse().Click));
    module->SetPointAction(InputActionReference::Create(asset, _input->VirtualMouse().Point));
    module->SetCancelAction(InputActionReference::Create(asset, _input->VirtualMouse().Cancel));
  }
  // Recorded only after the actions are set: an early return above leaves the module unrecorded,
  // and the next refresh tries again.
  _inputModule = module;
}

}  // namespace Halfday
