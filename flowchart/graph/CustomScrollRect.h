#pragma once
// The flowchart's scroll view: the standard view that yields to a pinch (no panning while two
// fingers are down or the zoom pinches), with no per-frame settling (no inertia, no elastic
// return: the content moves only while dragged and by FocusOn), and FocusOn, which brings an
// element onto the viewport's pivot, clamped to the content, at once or with a cubic ease-out
// on unscaled time. One smooth move runs at a time; an instant focus stops it too.
#include "engine/kernel/Routine.h"
#include "engine/ui/ScrollRect.h"

namespace Halfday::Graph {

class Zoom;

class CustomScrollRect : public Engine::ScrollRect {
  HALFDAY_COMPONENT(CustomScrollRect, "Halfday.Graph.CustomScrollRect")

 public:
  static void DescribeFields(Engine::FieldList<CustomScrollRect>& f);

  int maximumTouchCount = 2;

  int CurrentTouchCount() const;
  bool IsPinchZooming();
  // The average position of the first maximumTouchCount touches in progress; (0, 0) for none.
  Engine::Vector2 MultiTouchPosition() const;

  void OnInitializePotentialDrag(Engine::PointerEventData& data) override;
  void OnBeginDrag(Engine::PointerEventData& data) override;
  void OnDrag(Engine::PointerEventData& data) override;
  void OnEndDrag(Engine::PointerEventData& data) override;
  void OnScroll(Engine::PointerEventData& data) override;

  void FocusOn(Engine::GameObject* target, bool instant, float duration);
  Engine::Vector2 GetClampedFocusPosition(const Engine::RectTransform& target) const;
  Engine::Vector2 ClampContentAnchoredPosition(Engine::Vector2 position) const;
  bool IsMoving() const { return _move.IsRunning(); }

 protected:
  void LateUpdate() override;

 private:
  Engine::Routine SmoothMove(Engine::Vector2 target, float duration);
  void StopMove();
  Zoom* _zoom = nullptr;
  bool _zoomLooked = false;
  Engine::RoutineHandle _move;
};

}  // namespace Halfday::Graph
