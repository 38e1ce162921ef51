/*
 * Gives one object a table of callbacks by event type, so it can react to UI events without a
 * component class of its own. Callers fill the table through AddEventTrigger. The event dispatcher
 * then calls the handler overrides, and each passes its type and data to Fire, which invokes the
 * listeners stored for that type.
 */
#pragma once
// Callbacks for UI events on one object, by event type (for objects that are not widgets).
// Like any drag handler, a trigger with drag entries takes drags from the views above it.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIEvent.h"

#include <map>

namespace Engine {

// A new value also needs its interface and an override that fires it; otherwise its callbacks are
// stored but not called.
enum class EventTriggerType {
  PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, InitializePotentialDrag, BeginDrag, Drag,
  EndDrag, Drop, Scroll, UpdateSelected, Select, Deselect, Move, Submit, Cancel
};

// Handlers are found by interface, not by table content, so an enabled trigger ends the upward
// search for clicks, drags, drops and scrolls even when it has no callback for them.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
  HALFDAY_COMPONENT(EventTrigger, "Engine.EventTrigger")

 public:
  using Callback = std::function<void(BaseEventData&)>;
  int AddEventTrigger(EventTriggerType type, Callback callback) { return _entries[type].AddListener(std::move(callback)); }
  void Clear() { _entries.clear(); }

  void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Fire(EventTriggerType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { Fire(EventTriggerType::Drop, d); }
  void OnScroll(PointerEventData& d) override { Fire(EventTriggerType::Scroll, d); }
  void OnUpdateSelected(BaseEventData& d) override { Fire(EventTriggerType::UpdateSelected, d); }
  void OnSelect(BaseEventData& d) override { Fire(EventTriggerType::Select, d); }
  void OnDeselect(BaseEventData& d) override { Fire(EventTriggerType::Deselect, d); }
  void OnMove(AxisEventData& d) override { Fire(EventTriggerType::Move, d); }
  void OnSubmit(BaseEventData& d) override { Fire(EventTriggerType::Submit, d); }
  void OnCancel(BaseEventData& d) override { Fire(EventTriggerType::Cancel, d); }

 private:
  // Callbacks receive the base type. Behind it is a PointerEventData for the pointer, drag, drop
  // and scroll types, an AxisEventData for Move and a plain BaseEventData for the rest. These
  // structs have no virtual functions, so a callback that needs the position has to use
  // static_cast.
  void Fire(EventTriggerType type, BaseEventData& data) {
    // A lookup with find keeps events without callbacks from adding empty entries.
    auto it = _entries.find(type);
    if (it != _entries.end()) it->second.Invoke(data);
  }
  std::map<EventTriggerType, UIEvent<BaseEventData&>> _entries;
};

}  // namespace Engine
