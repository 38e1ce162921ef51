#pragma once
// Something the first-person prototype can act on: Interact raises its Oninteract event, whose
// handlers scene data binds like a button's clicks ("_oninteract", ClickBinding.h).
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/ClickBinding.h"
#include "engine/ui/UIEvent.h"

#include <vector>

namespace Halfday {

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual Engine::UIEvent<>& Oninteract() = 0;
  virtual void Interact() = 0;
};

class InteractableObject : public Engine::Component, public IInteractable {
  HALFDAY_COMPONENT(InteractableObject, "Halfday::InteractableObject")

 public:
  static void DescribeFields(Engine::FieldList<InteractableObject>& f);

  Engine::UIEvent<>& Oninteract() override { return _oninteract; }
  void Interact() override { _oninteract.Invoke(); }
  void SetBindings(std::vector<Engine::ClickBinding> bindings);

 private:
  Engine::UIEvent<> _oninteract{"InteractableObject.Oninteract"};
  std::vector<Engine::ClickBinding> _bindings;
  std::vector<int> _bindingListeners;
};

}  // namespace Halfday
