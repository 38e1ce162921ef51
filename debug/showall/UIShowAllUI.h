#pragma once
// The debug overlay pooled as "UIShowAllUIDebug": the main menu takes it at its set-up and from
// its debug button, the gameplay manager when play resumes a scene. Its content is scene data
// and nothing is called on it.
#include "core/ui/BaseUI.h"

namespace Halfday {

class UIShowAllUI : public BaseUI {
  HALFDAY_COMPONENT(UIShowAllUI, "Halfday::UIShowAllUI")

 public:
  static void DescribeFields(Engine::FieldList<UIShowAllUI>& f) { DescribeBaseFields(f); }
};

// Registers the debug overlay for template files.
void RegisterShowAllDebugComponents();

}  // namespace Halfday
