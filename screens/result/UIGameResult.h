#pragma once
// The result screen at the end of a scene (template "GameResultCanvas"): for now a panel with a
// title; the screen opener takes it and adds the Result state.
#include "core/ui/BaseUI.h"

namespace Halfday {

class UIGameResult : public BaseUI {
  HALFDAY_COMPONENT(UIGameResult, "Halfday::UIGameResult")

 public:
  static void DescribeFields(Engine::FieldList<UIGameResult>& f) { DescribeBaseFields(f); }
};

// Registers the result screen for template files.
void RegisterResultScreenComponents();

}  // namespace Halfday
