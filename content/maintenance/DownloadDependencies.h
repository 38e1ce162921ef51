#pragma once
// Brings the content system up at start-up and carries the maintenance road: refresh the
// catalogs, clear the caches, download every dependency again behind a progress panel. One
// maintenance run at a time: a second one waits for the first.
#include "content/maintenance/ClearDependencies.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/ComponentRegistry.h"

#include <optional>

namespace Halfday {

class DownloadDependencies : public Engine::Component {
  HALFDAY_COMPONENT(DownloadDependencies, "Halfday::DownloadDependencies")

 public:
  // Publishes OnDownloadDependenciesComplete when the content system is initialised; a failed
  // initialisation is logged and publishes nothing.
  void Init();
  void UpdateCatalogs();
  Engine::Task<void> AddressablemanagerCompleted(std::vector<std::string> catalogIds);
  // True when every dependency was downloaded.
  Engine::Task<bool> DownloadAllDependencies();
  bool IsRunning() const { return _running; }

 protected:
  void Wake() override;

 private:
  Engine::Task<void> RunUpdateCatalogs();
  Engine::Ref<ClearDependencies> _clearDependencies;
  bool _running = false;
};

}  // namespace Halfday
