/*
 * Screen starts and button presses end in one fire-and-forget coroutine that logs a failed load
 * itself, since nobody awaits it. The components with a button keep the listener id, so that
 * OnDestroy can detach the callback.
 */
#include "core/loadinglayer/ExampleScreens.h"

#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Log.h"

#include <memory>

namespace Halfday {

Engine::Task<void> InstantiateResource(std::string name) {
  if (!Engine::Content::BuiltinResources::HasCurrent()) {
    Engine::Log::Error("The built-in resource '{}' cannot be loaded: no built-in resources", name);
    co_return;
  }
  try {
    auto instantiate = Engine::Content::BuiltinResources::Current().InstantiateAsync(name);
    co_await instantiate;
  } catch (const std::exception& e) {
    Engine::Log::Error("The built-in resource '{}' could not be instantiated: {}", name, e.what());
  }
}

void EXUI::FirstFrame() { InstantiateResource("ExCanvas1").Forget(); }

void ExCanvas::FirstFrame() {
  if (!Engine::Alive(_callPopupBtn)) return;
  _clickListener = _callPopupBtn->onClick.AddListener([] { InstantiateResource("Expopup").Forget(); });
}

void ExCanvas::OnDestroy() {
  // An id of 0 means nothing was attached, and the button may already be gone when the scene is
  // torn down.
  if (_clickListener && Engine::Alive(_callPopupBtn)) _callPopupBtn->onClick.RemoveListener(_clickListener);
  _clickListener = 0;
}

void EXPopup::FirstFrame() {
  Show(0);
  if (!Engine::Alive(_closeBtn)) return;
  // The callback lives in the button's listener list, so a strong capture there could keep the
  // popup's memory alive after its destruction.
  std::weak_ptr<EXPopup> weak = std::static_pointer_cast<EXPopup>(shared_from_this());
  _clickListener = _closeBtn->onClick.AddListener([weak] {
    if (auto self = weak.lock(); self && Engine::Alive(self)) self->Dispose();
  });
}

void EXPopup::OnDestroy() {
  if (_clickListener && Engine::Alive(_closeBtn)) _closeBtn->onClick.RemoveListener(_clickListener);
  _clickListener = 0;
}

}  // namespace Halfday
