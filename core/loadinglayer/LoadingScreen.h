#pragma once
// A plain progress bar with a status and a percent line; at full progress it says so and
// switches its object off, for its owner to switch on again.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Halfday {

class LoadingScreen : public Engine::Component {
  HALFDAY_COMPONENT(LoadingScreen, "Halfday::LoadingScreen")

 public:
  static void DescribeFields(Engine::FieldList<LoadingScreen>& f);

  Engine::Ref<Engine::Slider> m_ProgressBar;
  Engine::Ref<Engine::Text> m_PercentText;
  Engine::Ref<Engine::Text> m_StatusText;

  void SetFill(float progress);
};

}  // namespace Halfday
