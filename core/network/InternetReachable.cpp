/*
 * Turns a repeating reachability check into game events for as long as the component is enabled.
 * Both subscriptions share one disposable list, which OnDisable empties, so enabling again starts
 * afresh instead of doubling the checks.
 */
#include "core/network/InternetReachable.h"

#include "core/events/GamePlayEvents.h"
#include "core/qor/GameUtils.h"
#include "engine/net/NetworkReachability.h"
#include "engine/reactive/FrameSources.h"

namespace Halfday {

namespace {
// One stream for all instances, created on first use and empty until it is set. OnEnable looks at
// it once, so a later change reaches a component only when it is enabled again.
std::optional<Engine::Observable<Engine::Unit>>& ProgressCompleted() {
  static std::optional<Engine::Observable<Engine::Unit>> stream;
  return stream;
}
}  // namespace

void InternetReachable::SetProgressCompletedStream(std::optional<Engine::Observable<Engine::Unit>> stream) {
  ProgressCompleted() = std::move(stream);
}

void InternetReachable::OnEnable() {
  _disposables.Add(Engine::Interval(kCheckIntervalSeconds).Subscribe([](std::int64_t) {
    if (Engine::Network::Reachability() == Engine::NetworkReachability::None)
      GamePlayEvents::OnInternetNotReachable().OnNext();
  }));
  if (ProgressCompleted()) {
    _disposables.Add(ProgressCompleted()->Subscribe([this](Engine::Unit) {
      // The destruction waits for the end of the frame; the signals stop now.
      Qor::GameUtils::RemoveIDisposable(_disposables);
      Engine::GameObject::Destroy(shared_from_this());
    }));
  }
}

void InternetReachable::OnDisable() { Qor::GameUtils::RemoveIDisposable(_disposables); }

void RegisterNetworkComponents() { Engine::ComponentRegistry::Global().Register<InternetReachable>(); }

}  // namespace Halfday
