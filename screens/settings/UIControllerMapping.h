#pragma once
// The controller mapping: every action of the game's input action asset with the controls
// bound to it, one line each under its map's name. The settings screen makes it modal; closing
// gives the input back when it still holds it.
#include "core/ui/BaseUI.h"
#include "engine/input/InputAction.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class UIControllerMapping : public BaseUI {
  HALFDAY_COMPONENT(UIControllerMapping, "Halfday::UIControllerMapping")

 public:
  static void DescribeFields(Engine::FieldList<UIControllerMapping>& f) {
    DescribeBaseFields(f);
    f.Add("_bindingsText", &UIControllerMapping::_bindingsText);
    f.AddOperation("Dispose", &UIControllerMapping::Dispose);
  }

  Engine::Ref<Engine::Text> _bindingsText;

  // "Map" lines, then "Action: Device/control, Device/control (part)" for each action.
  static std::string BindingsText(const Engine::Input::InputActionAsset& asset);

  void Dispose() override;

 protected:
  void FirstFrame() override;

 private:
  bool _disposed = false;
};

}  // namespace Halfday
