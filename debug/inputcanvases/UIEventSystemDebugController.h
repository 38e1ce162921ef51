#pragma once
// The UI event system's debug canvas, above every screen: each frame its texts show the
// selection and, for each UI input action, its map, name and phase. It only reads.
#include "core/ui/BaseUI.h"
#include "devices/input/VirtualMouse.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/Text.h"

namespace Halfday {

class UIEventSystemDebugController : public BaseUI {
  HALFDAY_COMPONENT(UIEventSystemDebugController, "Halfday::UIEventSystemDebugController")

 public:
  static constexpr int SortingOrder = 5000;

  static void DescribeFields(Engine::FieldList<UIEventSystemDebugController>& f);
  // "{map}/{action} {phase}"; empty without an action.
  static std::string ActionLine(std::string_view label, const Engine::Input::InputAction* action);

  Engine::Ref<Halfday::VirtualMouse> virtualMouse;
  Engine::Ref<Engine::Canvas> canvas;
  Engine::Ref<Engine::EventSystem> eventSystem;
  Engine::Ref<Engine::InputSystemUIInputModule> inputModule;
  Engine::Ref<Engine::Text> selectedObjectText, pointText, LeftClickText, RightClickText, scrollWheelText, navigateText,
      submitText, CancelText;

 protected:
  void Wake() override;
  void FirstFrame() override;
  void Update() override;
};

}  // namespace Halfday
