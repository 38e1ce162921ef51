#pragma once
// While enabled, publishes GamePlayEvents::OnInternetNotReachable every 0.1 s of game time for
// as long as the device has no network at all (no server is probed), and removes itself (the
// component, not its object) when the video pack download reports its packs complete.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/Unit.h"

#include <optional>

namespace Halfday {

class InternetReachable : public Engine::Component {
  HALFDAY_COMPONENT(InternetReachable, "Halfday::InternetReachable")

 public:
  static constexpr double kCheckIntervalSeconds = 0.1;

  // The download's "packs complete" stream. The downloader sits above core, so it hands the
  // stream over when it starts; components enabled before that do not hear it.
  static void SetProgressCompletedStream(std::optional<Engine::Observable<Engine::Unit>> stream);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::DisposableList _disposables;
};

// Registers the component with the component registry, so scene data can place it.
void RegisterNetworkComponents();

}  // namespace Halfday
