#pragma once
// The day and the night map screen (each template carries one, with its controller and rooms).
// ContentHolder takes the entries of a list presentation; the map's flow does not use it.
#include "core/ui/BaseUI.h"

namespace Halfday {

class UIDaySelector : public BaseUI {
  HALFDAY_COMPONENT(UIDaySelector, "Halfday::UIDaySelector")

 public:
  static void DescribeFields(Engine::FieldList<UIDaySelector>& f) {
    DescribeBaseFields(f);
    f.Add("ContentHolder", &UIDaySelector::ContentHolder);
  }

  Engine::Ref<Engine::RectTransform> ContentHolder;
};

// Registers the map's components for template files.
void RegisterMapScreenComponents();

}  // namespace Halfday
