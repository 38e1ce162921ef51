#pragma once
// The debug overlay shown when play resumes a scene; its content is scene data and nothing is
// called on it.
#include "core/ui/BaseUI.h"

namespace Halfday {

class UIShowAllUIDebug : public BaseUI {
  HALFDAY_COMPONENT(UIShowAllUIDebug, "Halfday::UIShowAllUIDebug")

 public:
  static void DescribeFields(Engine::FieldList<UIShowAllUIDebug>& f) { DescribeBaseFields(f); }
};

// Registers the debug overlay for template files.
void RegisterShowAllDebugComponents();

}  // namespace Halfday
