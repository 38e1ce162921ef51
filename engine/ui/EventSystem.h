#pragma once
// The event system: turns input into UI events. Pointers are raycast against the canvases'
// graphics (topmost first) and get enter/exit along the hovered chain, down, up, click,
// potential drag, begin drag (past a threshold), drag, end drag, drop and scroll. Keys map to
// navigation actions (move, submit, cancel) sent to the current selection; the mapping can be
// changed at run time. Selecting an object deselects the previous one first. An enabled
// InputSystemUIInputModule on the same object replaces the key and pointer mapping: then only
// typed text and edit keys are taken from the events, the module drives the rest.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/InputEvents.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine {

enum class NavigationAction { MoveLeft, MoveUp, MoveRight, MoveDown, Submit, Cancel };

class EventSystem : public Component {
  HALFDAY_COMPONENT(EventSystem, "Engine.EventSystem")

 public:
  static void DescribeFields(FieldList<EventSystem>& f);
  EventSystem();
  // The most recently enabled event system; nullptr when none.
  static EventSystem* Current();

  GameObject* CurrentSelectedGameObject() const;
  void SetSelectedGameObject(const Ref<GameObject>& object);
  void SetSelectedGameObject(GameObject* object);

  // Hits under a screen point, topmost first.
  std::vector<RaycastResult> RaycastAll(Vector2 screen) const;
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The pointer's state, created on first use.
  PointerEventData& Pointer(int pointerId);

  void Process(const std::vector<InputEvent>& events);

  // Pointer and navigation steps, for input modules (the backend's events, a virtual mouse).
  void PointerMove(int pointerId, Vector2 position);
  void PointerDown(int pointerId, Vector2 position);
  void PointerUp(int pointerId, Vector2 position);
  void Scroll(Vector2 position, Vector2 delta);
  void Move(MoveDirection direction);
  void Submit();
  void Cancel();

  void SetBinding(Key key, NavigationAction action) { _bindings[key] = action; }
  void ClearBinding(Key key) { _bindings.erase(key); }

  float dragThreshold = 10;
  bool sendNavigationEvents = true;
  double multiClickTime = 0.3;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
  void ProcessDrag(PointerEventData& data);
  GameObject* Topmost(PointerEventData& data);

  std::weak_ptr<GameObject> _selected;
  bool _selecting = false;
  std::map<int, PointerEventData> _pointers;
  std::map<Key, NavigationAction> _bindings;
  std::map<int, double> _lastPressTime;
  std::map<int, GameObject*> _lastPressObject;
};

}  // namespace Engine
