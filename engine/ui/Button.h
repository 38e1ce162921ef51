#pragma once
// A button: a click (pointer click or submit) while interactable invokes onClick.
#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  HALFDAY_COMPONENT(Button, "Engine.Button")

 public:
  static void DescribeFields(FieldList<Button>& f);
  UIEvent<> onClick;
  // Each click as a stream (after the onClick listeners).
  Observable<Unit> OnClickAsObservable() { return _clicks.AsObservable(); }

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(BaseEventData& data) override;

 private:
  void Press();
  Subject<Unit> _clicks{"Button.onClick"};
};

}  // namespace Engine
