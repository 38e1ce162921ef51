#pragma once
// The content system's start-up and maintenance signals.
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"

namespace Halfday {

struct AddressableEvents {
  // The content system is up (start-up), or a bulk dependency download has succeeded.
  static inline Engine::Subject<Engine::Unit> OnDownloadDependenciesComplete{
      "AddressableEvents.OnDownloadDependenciesComplete"};
  // A bulk dependency download failed; its panel closes on this too.
  static inline Engine::Subject<Engine::Unit> OnDownloadDependenciesFailed{"AddressableEvents.OnDownloadDependenciesFailed"};
  static inline Engine::Subject<Engine::Unit> OnClearDependenciesComplete{"AddressableEvents.OnClearDependenciesComplete"};
};

}  // namespace Halfday
