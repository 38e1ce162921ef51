#pragma once
// An in-play overlay whose own screen is not built yet ("UIGameSettings", "UIOpenTimeline"):
// a panel with a title, shown and hidden by the screen framework; nothing is called on it.
#include "core/ui/BaseUI.h"

namespace Halfday {

class PlaceholderScreen : public BaseUI {
  HALFDAY_COMPONENT(PlaceholderScreen, "Halfday::PlaceholderScreen")

 public:
  static void DescribeFields(Engine::FieldList<PlaceholderScreen>& f) { DescribeBaseFields(f); }
};

}  // namespace Halfday
