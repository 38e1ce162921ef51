#pragma once
// A button: a click (pointer click or submit) while interactable invokes onClick. Scene data
// binds clicks to operations of components ("onClick", ClickBinding.h); each binding is a
// listener tagged with the operation's name and its target.
#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"
#include "engine/ui/ClickBinding.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  HALFDAY_COMPONENT(Button, "Engine.Button")

 public:
  static void DescribeFields(FieldList<Button>& f);
  UIEvent<> onClick;
  const std::vector<ClickBinding>& ClickBindings() const { return _bindings; }
  // Replaces the listeners of the previous bindings.
  void SetClickBindings(std::vector<ClickBinding> bindings);
  // Each click as a stream (after the onClick listeners).
  Observable<Unit> OnClickAsObservable() { return _clicks.AsObservable(); }

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(BaseEventData& data) override;

 private:
  void Press();
  Subject<Unit> _clicks{"Button.onClick"};
  std::vector<ClickBinding> _bindings;
  std::vector<int> _bindingListeners;
};

}  // namespace Engine
