#pragma once
// Screens with the base behaviour only, and the base of list entries.
//  - UIPlace shows itself on its first frame, as every screen does.
//  - UITimeline does nothing on its first frame: it stays as scene data leaves it until asked.
//  - BaseUIContent is what list entries (map rooms, result cards, editor rows) derive from;
//    its first-frame handler does nothing, and entries that override it call it first.
#include "core/ui/BaseUI.h"

namespace Halfday {

class UIPlace : public BaseUI {
  HALFDAY_COMPONENT(UIPlace, "Halfday::UIPlace")

 public:
  static void DescribeFields(Engine::FieldList<UIPlace>& f) { DescribeBaseFields(f); }
};

class UITimeline : public BaseUI {
  HALFDAY_COMPONENT(UITimeline, "Halfday::UITimeline")

 public:
  static void DescribeFields(Engine::FieldList<UITimeline>& f) { DescribeBaseFields(f); }

 protected:
  void FirstFrame() override {}
};

class IUIContent : public Engine::Component {};

class BaseUIContent : public IUIContent {
 protected:
  void FirstFrame() override {}
};

// Registers the HUD, status, dial, version and small screens for scene data.
void RegisterHudScreenComponents();

}  // namespace Halfday
