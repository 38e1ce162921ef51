#pragma once
// One row of the XR loader list: the loader's name and a toggle that starts it (on) or stops it
// (off). A start or stop that succeeds is published on OnStart or OnStop; a failed one changes
// nothing, and a row without a loader ignores its toggle.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/xr/XRLoader.h"

#include <memory>

namespace Halfday {

class XRLoaderContainer : public Engine::Component {
  HALFDAY_COMPONENT(XRLoaderContainer, "Halfday::XRLoaderContainer")

 public:
  static void DescribeFields(Engine::FieldList<XRLoaderContainer>& f) {
    f.Add("_toggle", &XRLoaderContainer::_toggle);
    f.Add("_nameTxt", &XRLoaderContainer::_nameTxt);
  }

  // Live for the run; never completed.
  static Engine::Subject<std::shared_ptr<Engine::XR::XRLoader>>& OnStart();
  static Engine::Subject<std::shared_ptr<Engine::XR::XRLoader>>& OnStop();

  void Setup(std::shared_ptr<Engine::XR::XRLoader> loader);
  void ActiveLoader(bool active);

  const std::shared_ptr<Engine::XR::XRLoader>& Loader() const { return _xrLoader; }
  void SetToggle(Engine::Ref<Engine::Toggle> toggle) { _toggle = std::move(toggle); }
  void SetNameText(Engine::Ref<Engine::Text> text) { _nameTxt = std::move(text); }

 protected:
  void FirstFrame() override;

 private:
  Engine::Ref<Engine::Toggle> _toggle;
  Engine::Ref<Engine::Text> _nameTxt;
  std::shared_ptr<Engine::XR::XRLoader> _xrLoader;
};

}  // namespace Halfday
