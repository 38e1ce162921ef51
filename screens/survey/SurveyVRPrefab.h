#pragma once
// The survey template's leave button: shown from the start with a new game plus, else once
// every marker of the survey has been viewed (OnSurveyWatchCompleted). Its world-space canvas
// is drawn and hit through the 360 view's camera. Leave, bound to the button in scene data,
// takes the clip on to its last dialogue point, so the story goes on.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace Halfday {

class SurveyVRPrefab : public Engine::Component {
  HALFDAY_COMPONENT(SurveyVRPrefab, "Halfday::SurveyVRPrefab")

 public:
  static void DescribeFields(Engine::FieldList<SurveyVRPrefab>& f) {
    f.Add("_button", &SurveyVRPrefab::_button).AddOperation("Leave", &SurveyVRPrefab::Leave);
  }

  Engine::Ref<Engine::Button> _button;

  // Once per survey: a second press while the clip moves on does nothing.
  void Leave();

 protected:
  void Wake() override;
  // A pooled survey taken again may be left again.
  void OnEnable() override { _left = false; }

 private:
  bool _left = false;
};

// Registers the survey screens with the component registry, so scene data can place them.
void RegisterSurveyScreenComponents();

}  // namespace Halfday
