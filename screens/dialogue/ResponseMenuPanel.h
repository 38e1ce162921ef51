#pragma once
// The response menu's panel: the rectangle that holds the response buttons and the list of the
// buttons made for the current menu, in response order. Whoever opens a menu fills the list
// before the panel is shown; the row layout reads it on every layout.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Halfday {

class ResponseMenuPanel : public Engine::Component {
  HALFDAY_COMPONENT(ResponseMenuPanel, "Halfday::ResponseMenuPanel")

 public:
  static void DescribeFields(Engine::FieldList<ResponseMenuPanel>& f) {
    f.Add("_buttonHolder", &ResponseMenuPanel::_buttonHolder);
    f.Add("_responseButtons", &ResponseMenuPanel::_responseButtons);
  }

  // Empty: the panel's own rectangle.
  Engine::Ref<Engine::RectTransform> _buttonHolder;
  std::vector<Engine::Ref<Engine::GameObject>> _responseButtons;

  Engine::Ref<Engine::RectTransform> ButtonHolder() const;
  // The buttons still alive, in response order.
  std::vector<Engine::Ref<Engine::GameObject>> ResponseButtons() const;
  void SetResponseButtons(std::vector<Engine::Ref<Engine::GameObject>> buttons) { _responseButtons = std::move(buttons); }
};

}  // namespace Halfday
