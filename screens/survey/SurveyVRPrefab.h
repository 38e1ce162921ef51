#pragma once
// The survey template's leave button: shown from the start with a new game plus, else once
// every marker of the survey has been viewed (OnSurveyWatchCompleted). Its world-space canvas
// is drawn and hit through the 360 view's camera.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace Halfday {

class SurveyVRPrefab : public Engine::Component {
  HALFDAY_COMPONENT(SurveyVRPrefab, "Halfday::SurveyVRPrefab")

 public:
  static void DescribeFields(Engine::FieldList<SurveyVRPrefab>& f) { f.Add("_button", &SurveyVRPrefab::_button); }

  Engine::Ref<Engine::Button> _button;

 protected:
  void Wake() override;
};

// Registers the survey screens with the component registry, so scene data can place them.
void RegisterSurveyScreenComponents();

}  // namespace Halfday
