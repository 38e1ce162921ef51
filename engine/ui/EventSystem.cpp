/*
 * Turns input events into handler calls on objects. Process passes pointer events to steps that
 * raycast first and then work on state kept per pointer id, while navigation steps address the
 * current selection. Input modules can call the same public steps directly. A press has to come
 * before its release, because PointerDown records the pressed and dragged objects that PointerMove
 * and PointerUp act on. That state can outlast a destroyed object, so references pass through Raw
 * before use.
 */
#include "engine/ui/EventSystem.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/WorldCanvas.h"

#include <algorithm>

namespace Engine {

namespace {

// Enabled systems in the order they were enabled; the last one is current.
std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// A held reference can outlive the object's destruction, so a destroyed object counts as null
// here.
GameObject* Raw(const Ref<GameObject>& o) { return o && !o->IsDestroyed() ? o.get() : nullptr; }
Ref<GameObject> Share(GameObject* o) { return o ? o->shared_from_this() : nullptr; }

bool IsAncestorOrSelf(GameObject* ancestor, GameObject* o) {
  for (; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

EventSystem::EventSystem() {
  _bindings = {{Key::Left, NavigationAction::MoveLeft},   {Key::Up, NavigationAction::MoveUp},
               {Key::Right, NavigationAction::MoveRight}, {Key::Down, NavigationAction::MoveDown},
               {Key::Return, NavigationAction::Submit},   {Key::Escape, NavigationAction::Cancel}};
}

EventSystem* EventSystem::Current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::OnEnable() { Systems().push_back(this); }

// Erasing from any position lets an earlier system take over again: with a first and a second
// enabled, disabling the second makes the first current.
void EventSystem::OnDisable() {
  auto& list = Systems();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The selection is held weakly, so it does not keep its object alive, and a destroyed object reads
// as no selection.
GameObject* EventSystem::CurrentSelectedGameObject() const {
  auto selected = _selected.lock();
  return selected && !selected->IsDestroyed() ? selected.get() : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) { SetSelectedGameObject(Share(object)); }

void EventSystem::SetSelectedGameObject(const Ref<GameObject>& object) {
  // The handlers called below may try to select something themselves. A nested change would swap
  // the selection halfway through this one, so it is refused.
  if (_selecting) {
    Log::Error("SetSelectedGameObject was called while already selecting; ignored");
    return;
  }
  GameObject* previous = CurrentSelectedGameObject();
  if (previous == object.get()) return;
  _selecting = true;
  BaseEventData data;
  data.eventSystem = this;
  // The old object hears of the change while it is still the selection; the new one hears after it
  // has become the selection.
  ExecuteEvents::Execute<IDeselectHandler>(previous, [&](IDeselectHandler& h) { h.OnDeselect(data); });
  _selected = object;
  ExecuteEvents::Execute<ISelectHandler>(object.get(), [&](ISelectHandler& h) { h.OnSelect(data); });
  _selecting = false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) const {
  std::vector<RaycastResult> hits;
  UISystem* ui = UISystem::Current();
  if (!ui) return hits;
  const std::vector<DrawItem>& walked = ui->CollectDrawItems();
  // In draw order: world canvases with a camera under the rest, hit along the pointer's ray.
  // Only then is a copy reordered; otherwise the walk's items are read in place.
  const bool projecting = HasProjected(walked);
  std::vector<DrawItem> ordered;
  if (projecting) {
    ordered = walked;
    OrderWorldCanvases(ordered);
  }
  const std::vector<DrawItem>& items = projecting ? ordered : walked;
  // Items come in draw order, so walking backwards puts the topmost hit first. The index is also
  // stored as the hit's depth.
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    const DrawItem& item = items[static_cast<std::size_t>(i)];
    if (!item.raycastable || !item.groups.blocksRaycasts || !item.graphic->RaycastTarget()) continue;
    if (const Camera* camera = projecting ? ProjectingCamera(item) : nullptr) {
      if (!RaycastProjected(*item.graphic, *camera, screen)) continue;
    } else {
      if (item.clip && !item.clip->Contains(screen)) continue;
      // The walk's rectangle and matrix, when it kept them, spare resolving each one up its parents.
      const bool hit = item.world && item.rect ? item.graphic->Raycast(screen, *item.world, *item.rect)
                                               : item.graphic->Raycast(screen);
      if (!hit) continue;
    }
    hits.push_back({&item.graphic->Owner(), item.graphic, item.layer->SortingOrder(), i, screen});
  }
  return hits;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  // Looks the pointer up without creating it, so asking about an unknown id leaves no state
  // behind.
  auto it = _pointers.find(pointerId);
  return it != _pointers.end() && Raw(it->second.pointerEnter) != nullptr;
}

PointerEventData& EventSystem::Pointer(int pointerId) {
  // References into a std::map stay valid when other ids are added, so a step can keep using this
  // one while its handlers run.
  auto& data = _pointers[pointerId];
  data.pointerId = pointerId;
  data.eventSystem = this;
  return data;
}

GameObject* EventSystem::Topmost(PointerEventData& data) {
  auto hits = RaycastAll(data.position);
  // A miss stores an empty result, so the previous hit does not linger.
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  return data.pointerCurrentRaycast.gameObject;
}

// Exits climb from the old object to the nearest ancestor shared with the new one, and enters
// climb from the new object to that same ancestor. Moving between two buttons in one panel exits
// the first and enters the second, while the panel stays hovered and hears nothing.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
  GameObject* oldEnter = Raw(data.pointerEnter);
  // Without an old or a new object there is no shared ancestor to stop at, so the whole recorded
  // chain is exited. A destroyed old object also lands here: its surviving parents get an exit,
  // and then an enter again if they are still under the pointer.
  if (!newEnter || !oldEnter) {
    for (auto it = data.hovered.rbegin(); it != data.hovered.rend(); ++it)
      ExecuteEvents::Execute<IPointerExitHandler>(Raw(*it), [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (oldEnter == newEnter && oldEnter) return;
  GameObject* common = nullptr;
  for (GameObject* o = oldEnter; o && !common; o = o->Parent())
    if (IsAncestorOrSelf(o, newEnter)) common = o;
  for (GameObject* o = oldEnter; o && o != common; o = o->Parent()) {
    ExecuteEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    data.hovered.erase(std::remove_if(data.hovered.begin(), data.hovered.end(), [&](auto& r) { return r.get() == o; }),
                       data.hovered.end());
  }
  data.pointerEnter = Share(newEnter);
  // The chain is collected before any enter handler runs, so a handler that reparents an object
  // does not change which ones are visited.
  std::vector<GameObject*> entering;
  for (GameObject* o = newEnter; o && o != common; o = o->Parent()) entering.push_back(o);
  for (GameObject* o : entering) {
    ExecuteEvents::Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    data.hovered.push_back(Share(o));
  }
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  GameObject* drag = Raw(data.pointerDrag);
  if (!drag) return;
  if (!data.dragging) {
    float distance = Length(data.position - data.pressPosition);
    // With the default threshold of 10, a pointer 6 away from the press sends nothing yet, while
    // one exactly 10 away begins the drag. Once dragging is set the distance is no longer tested,
    // so moving back does not stop it.
    if (data.useDragThreshold && distance < dragThreshold) return;
    ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    data.dragging = true;
  }
  GameObject* press = Raw(data.pointerPress);
  // When another object takes the drag, such as a scrolling view around a button, the pressed one
  // gets its pointer up now and loses the click. An object that handles both press and drag keeps
  // its press and can still be clicked on release.
  if (press && press != drag) {
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
  }
  // The reference is read again because the handlers above may have destroyed or cleared the
  // dragged object.
  ExecuteEvents::Execute<IDragHandler>(Raw(data.pointerDrag), [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::PointerMove(int pointerId, Vector2 position) {
  PointerEventData& data = Pointer(pointerId);
  // Must come before the position is overwritten, as it needs the previous one.
  data.delta = position - data.position;
  data.position = position;
  GameObject* current = Topmost(data);
  HandleEnterExit(data, current);
  if (Raw(data.pointerPress) || Raw(data.pointerDrag)) ProcessDrag(data);
}

void EventSystem::PointerDown(int pointerId, Vector2 position) {
  PointerEventData& data = Pointer(pointerId);
  data.delta = position - data.position;
  data.position = position;
  GameObject* current = Topmost(data);
  HandleEnterExit(data, current);
  data.eligibleForClick = true;
  data.delta = {0, 0};
  data.dragging = false;
  // Reset before the handlers run, so one that receives OnInitializePotentialDrag can switch the
  // threshold off for this press.
  data.useDragThreshold = true;
  data.pressPosition = position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;

  // Pressing elsewhere deselects, unless the press lands on the selection.
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(current) != CurrentSelectedGameObject())
    SetSelectedGameObject(static_cast<GameObject*>(nullptr));

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
      current, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  // An object without a down handler can still be clicked: the nearest click handler becomes the
  // pressed object instead.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);

  // Without a runtime the time stays 0, so repeated presses on one object keep raising the click
  // count.
  double now = Runtime::HasCurrent() ? Runtime::Current().Time().UnscaledTime : 0;
  // Each gap is measured from the previous press. With the default 0.3, presses on one object at
  // 1.0, 1.2 and 1.4 count 1, 2 and 3, and one at 2.0 starts again at 1.
  if (pressed && _lastPressObject[pointerId] == pressed && now - _lastPressTime[pointerId] < multiClickTime)
    ++data.clickCount;
  else
    data.clickCount = 1;
  _lastPressTime[pointerId] = now;
  // Kept only to compare addresses. It does not keep the object alive, so it must not be
  // dereferenced.
  _lastPressObject[pointerId] = pressed;

  data.pointerPress = Share(pressed);
  data.pointerDrag = Share(ExecuteEvents::GetEventHandler<IDragHandler>(current));
  if (GameObject* drag = Raw(data.pointerDrag))
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::PointerUp(int pointerId, Vector2 position) {
  PointerEventData& data = Pointer(pointerId);
  data.delta = position - data.position;
  data.position = position;
  GameObject* current = Topmost(data);
  // A release at a new position counts as a last move, so a drag can still begin or advance before
  // it ends.
  if (Raw(data.pointerDrag) && Length(data.delta) > 0) ProcessDrag(data);

  // The order is pointer up, then click or drop, then end drag. A drop handler therefore still
  // finds the dragged object in pointerDrag.
  GameObject* press = Raw(data.pointerPress);
  ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
  // Pressing one button and releasing over another clicks neither, because the click handler under
  // the release must be the pressed object. A press that a drag took away no longer qualifies, and
  // the release may become a drop.
  if (press && press == clickHandler && data.eligibleForClick) {
    ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  } else if (Raw(data.pointerDrag) && data.dragging) {
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, [&](IDropHandler& h) { h.OnDrop(data); });
  }
  data.eligibleForClick = false;
  data.pointerPress = nullptr;
  if (GameObject* drag = Raw(data.pointerDrag); drag && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  // Cleared after the end drag handlers, so they still see the drag as running.
  data.dragging = false;
  data.pointerDrag = nullptr;
  // A lifted finger hovers nothing; the mouse keeps hovering what is under it.
  HandleEnterExit(data, pointerId >= 0 ? nullptr : current);
}

// Uses the mouse's pointer state and leaves hover as it was. The scroll amount is zeroed
// afterwards so later events of this pointer do not carry it.
void EventSystem::Scroll(Vector2 position, Vector2 delta) {
  PointerEventData& data = Pointer(-1);
  data.position = position;
  data.scrollDelta = delta;
  GameObject* current = Topmost(data);
  ExecuteEvents::ExecuteHierarchy<IScrollHandler>(current, [&](IScrollHandler& h) { h.OnScroll(data); });
  data.scrollDelta = {0, 0};
}

// Goes to the selected object alone, not up its parents, and does nothing without a selection.
// Submit and Cancel work the same way.
void EventSystem::Move(MoveDirection direction) {
  AxisEventData data;
  data.eventSystem = this;
  data.moveDir = direction;
  ExecuteEvents::Execute<IMoveHandler>(CurrentSelectedGameObject(), [&](IMoveHandler& h) { h.OnMove(data); });
}

void EventSystem::Submit() {
  BaseEventData data;
  data.eventSystem = this;
  ExecuteEvents::Execute<ISubmitHandler>(CurrentSelectedGameObject(), [&](ISubmitHandler& h) { h.OnSubmit(data); });
}

void EventSystem::Cancel() {
  BaseEventData data;
  data.eventSystem = this;
  ExecuteEvents::Execute<ICancelHandler>(CurrentSelectedGameObject(), [&](ICancelHandler& h) { h.OnCancel(data); });
}

void EventSystem::Process(const std::vector<InputEvent>& events) {
  if (!IsActiveAndEnabled()) return;
  BaseEventData update;
  update.eventSystem = this;
  // Sent once per call, even when there are no events.
  ExecuteEvents::Execute<IUpdateSelectedHandler>(CurrentSelectedGameObject(),
                                                 [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(update); });
  // With an input module the actions drive pointer and navigation; text still arrives here.
  const bool moduleDriven = InputSystemUIInputModule::Of(*this) != nullptr;
  for (const InputEvent& e : events) {
    if (moduleDriven && e.type != InputEvent::Type::Text && e.type != InputEvent::Type::KeyDown) continue;
    switch (e.type) {
      case InputEvent::Type::PointerMove: PointerMove(e.pointerId, e.position); break;
      case InputEvent::Type::PointerDown: PointerDown(e.pointerId, e.position); break;
      case InputEvent::Type::PointerUp: PointerUp(e.pointerId, e.position); break;
      case InputEvent::Type::Scroll: Scroll(e.position, e.scrollDelta); break;
      case InputEvent::Type::Text:
        ExecuteEvents::Execute<ITextInputHandler>(CurrentSelectedGameObject(),
                                                  [&](ITextInputHandler& h) { h.OnTextInput(e.text); });
        break;
      case InputEvent::Type::KeyDown: {
        // True whenever the selection has an enabled text handler, whether or not that handler had
        // a use for the key.
        bool edited = ExecuteEvents::Execute<ITextInputHandler>(
            CurrentSelectedGameObject(), [&](ITextInputHandler& h) { h.OnEditKey(static_cast<int>(e.key)); });
        auto binding = _bindings.find(e.key);
        if (moduleDriven || !sendNavigationEvents || binding == _bindings.end()) break;
        // With the default keys, Left on a selected text field is only an edit key, while Return
        // and Escape reach the field and then also submit or cancel.
        if (edited && binding->second != NavigationAction::Submit && binding->second != NavigationAction::Cancel) break;
        switch (binding->second) {
          case NavigationAction::MoveLeft: Move(MoveDirection::Left); break;
          case NavigationAction::MoveUp: Move(MoveDirection::Up); break;
          case NavigationAction::MoveRight: Move(MoveDirection::Right); break;
          case NavigationAction::MoveDown: Move(MoveDirection::Down); break;
          case NavigationAction::Submit: Submit(); break;
          case NavigationAction::Cancel: Cancel(); break;
        }
        break;
      }
      case InputEvent::Type::KeyUp: break;
    }
  }
}

}  // namespace Engine
