#pragma once
// Event data and the handler interfaces a component implements to receive UI events.
#include "engine/kernel/Object.h"
#include "engine/ui/Geometry.h"

namespace Engine {

class EventSystem;
class Graphic;

enum class MoveDirection { Left, Up, Right, Down, None };

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // draw index; larger is on top
  Vector2 screenPosition;
};

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  bool used = false;
  void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
  int pointerId = -1;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  int clickCount = 0;
  bool dragging = false;
  bool useDragThreshold = true;
  bool eligibleForClick = false;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;
  std::vector<Ref<GameObject>> hovered;
};

struct AxisEventData : BaseEventData {
  MoveDirection moveDir = MoveDirection::None;
};

#define HALFDAY_HANDLER(Name, Method, Data)  \
  class Name {                               \
   public:                                   \
    virtual ~Name() = default;               \
    virtual void Method(Data& eventData) = 0; \
  };
HALFDAY_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
HALFDAY_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
HALFDAY_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
HALFDAY_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
HALFDAY_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
HALFDAY_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
HALFDAY_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
HALFDAY_HANDLER(IDragHandler, OnDrag, PointerEventData)
HALFDAY_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
HALFDAY_HANDLER(IDropHandler, OnDrop, PointerEventData)
HALFDAY_HANDLER(IScrollHandler, OnScroll, PointerEventData)
HALFDAY_HANDLER(ISelectHandler, OnSelect, BaseEventData)
HALFDAY_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
HALFDAY_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
HALFDAY_HANDLER(IMoveHandler, OnMove, AxisEventData)
HALFDAY_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
HALFDAY_HANDLER(ICancelHandler, OnCancel, BaseEventData)
#undef HALFDAY_HANDLER

// Text typed and edit keys while an object is selected (input fields).
class ITextInputHandler {
 public:
  virtual ~ITextInputHandler() = default;
  virtual void OnTextInput(const std::string& text) = 0;
  virtual void OnEditKey(int key) = 0;  // a Key value
};

namespace ExecuteEvents {

// Calls f on every enabled handler H on the object; true when there was one.
template <typename H, typename F>
bool Execute(GameObject* object, F&& f) {
  if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) return false;
  bool any = false;
  auto components = object->Components();  // a handler may add or remove components
  for (auto& c : components)
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) {
      f(*h);
      any = true;
    }
  return any;
}

// The nearest object from `object` up with an enabled handler H.
template <typename H>
GameObject* GetEventHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->Parent())
    if (o->ActiveInHierarchy())
      for (auto& c : o->Components())
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return o;
  return nullptr;
}

// Executes on the nearest handler up the hierarchy; returns the object that handled it.
template <typename H, typename F>
GameObject* ExecuteHierarchy(GameObject* object, F&& f) {
  GameObject* target = GetEventHandler<H>(object);
  if (target) Execute<H>(target, f);
  return target;
}

}  // namespace ExecuteEvents

}  // namespace Engine
