#pragma once
// Puts a screen's close or cancel button on the scene virtual mouse's back-button stack while
// the component is enabled, so a cancel press (Escape, the pad's east button) presses the
// newest one. A button new to the stack is focused at the end of the frame, unless its object
// was deactivated meanwhile; one already on it only moves to the top.
#include "devices/input/VirtualMouse.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Button.h"

#include <memory>

namespace Halfday {

class RegisterBackButton : public Engine::Component {
  HALFDAY_COMPONENT(RegisterBackButton, "Halfday::RegisterBackButton")

 public:
  static void DescribeFields(Engine::FieldList<RegisterBackButton>& f) { f.Add("aBtn", &RegisterBackButton::aBtn); }

  // The button to register; the button on the same object when not set.
  Engine::Ref<Engine::Button> aBtn;

  void RegisterCacheBackButton();
  void UnregisterCacheBackButton();

 protected:
  void OnEnable() override;
  void OnDisable() override { UnregisterCacheBackButton(); }

 private:
  Engine::Ref<VirtualMouse> FindVirtualMouse();
  Engine::Task<void> SelectAtEndOfFrame(std::weak_ptr<VirtualMouse> mouse, std::weak_ptr<Engine::Button> button);

  std::weak_ptr<VirtualMouse> _cachedVirtualMouse;
};

}  // namespace Halfday
