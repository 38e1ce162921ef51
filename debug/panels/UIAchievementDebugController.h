#pragma once
// The achievement debug canvas (pooled as "UIAchievementDebug"): its close button disposes the
// screen; the game has no achievements, so setting and clearing one change nothing.
#include "core/ui/BaseUI.h"
#include "engine/ui/InputField.h"

namespace Halfday {

class UIAchievementDebugController : public BaseUI {
  HALFDAY_COMPONENT(UIAchievementDebugController, "Halfday::UIAchievementDebugController")

 public:
  static void DescribeFields(Engine::FieldList<UIAchievementDebugController>& f) {
    DescribeBaseFields(f);
    f.Add("_achievement_inputField", &UIAchievementDebugController::_achievement_inputField);
    f.AddOperation("Close", &UIAchievementDebugController::Close);
    f.AddOperation("SetAchievement", &UIAchievementDebugController::SetAchievement);
    f.AddOperation("ClearAchievement", &UIAchievementDebugController::ClearAchievement);
  }
  void Close() override { Dispose(); }
  void SetAchievement() {}
  void ClearAchievement() {}

  Engine::Ref<Engine::InputField> _achievement_inputField;
};

// Registers the debug canvas, its panels and the achievement canvas for template files.
void RegisterDebugPanelComponents();

}  // namespace Halfday
