/*
 * Connects a loader to its row: Setup stores it and shows its name, and the toggle's listener,
 * added in FirstFrame, passes each change to ActiveLoader. The two static streams are shared by
 * all rows, so a subscriber tells loaders apart by the one it receives.
 */
#include "devices/xr/XRLoaderContainer.h"

#include "engine/kernel/Log.h"
#include "engine/reactive/Disposable.h"

namespace Halfday {

Engine::Subject<std::shared_ptr<Engine::XR::XRLoader>>& XRLoaderContainer::OnStart() {
  // Built on the first call, so a subscriber may come before any row exists.
  static Engine::Subject<std::shared_ptr<Engine::XR::XRLoader>> stream{"XRLoaderContainer.OnStart"};
  return stream;
}

Engine::Subject<std::shared_ptr<Engine::XR::XRLoader>>& XRLoaderContainer::OnStop() {
  static Engine::Subject<std::shared_ptr<Engine::XR::XRLoader>> stream{"XRLoaderContainer.OnStop"};
  return stream;
}

void XRLoaderContainer::Setup(std::shared_ptr<Engine::XR::XRLoader> loader) {
  Engine::Log::Info("Setup {}", loader ? loader->Name() : std::string());
  // The parameter is empty after the move, so the label below reads the field. A null loader is
  // allowed and blanks the label.
  _xrLoader = std::move(loader);
  if (_nameTxt) _nameTxt->SetText(_xrLoader ? _xrLoader->Name() : std::string());
}

void XRLoaderContainer::ActiveLoader(bool active) {
  if (!_xrLoader) return;
  if (active) {
    // The event follows a successful Start, so listeners do not hear of a loader that failed to
    // run.
    if (_xrLoader->Start()) OnStart().OnNext(_xrLoader);
    return;
  }
  if (!_xrLoader->Stop()) return;
  Engine::Log::Info("XRLoader stopped");
  OnStop().OnNext(_xrLoader);
}

void XRLoaderContainer::FirstFrame() {
  if (!_toggle) return;
  std::weak_ptr<XRLoaderContainer> weak = std::static_pointer_cast<XRLoaderContainer>(shared_from_this());
  const int id = _toggle->onValueChanged.AddListener([weak](bool on) {
    if (auto self = weak.lock()) self->ActiveLoader(on);
  });
  std::weak_ptr<Engine::Toggle> toggle = _toggle;
  Engine::Disposable([toggle, id] {
    if (auto t = toggle.lock()) t->onValueChanged.RemoveListener(id);
  }).AddTo(*this);
}

}  // namespace Halfday
