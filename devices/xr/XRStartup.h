#pragma once
// Starts a configured XR loader by its index in the XR manager: lists the loaders when it
// starts; StartXR initialises the loader, starts it (de-initialising it when that fails) and,
// once the manager reports it active, starts the manager's subsystems. Each road ends in its
// log line; nothing is retried. An index outside the loaders is an error and changes nothing.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/xr/XRLoader.h"

#include <memory>

namespace Halfday {

class XRStartup : public Engine::Component {
  HALFDAY_COMPONENT(XRStartup, "Halfday::XRStartup")

 public:
  void StartXR(int loaderIndex);
  const std::shared_ptr<Engine::XR::XRLoader>& SelectedLoader() const { return m_SelectedXRLoader; }

 protected:
  void FirstFrame() override;

 private:
  void StartLoader();
  std::shared_ptr<Engine::XR::XRLoader> m_SelectedXRLoader;
};

}  // namespace Halfday
