#pragma once
// A scroll view: dragging moves the content inside the viewport (by the pointer's movement in
// the viewport's space), the wheel scrolls by the sensitivity, and each late update lets the
// content glide on (inertia) and spring back inside (elastic) or stops it at the edges
// (clamped). The drag, scroll and late-update steps are virtual so a view can replace them.
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIEvent.h"

#include "engine/kernel/ComponentRegistry.h"

#include <memory>

namespace Engine {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  HALFDAY_COMPONENT(ScrollRect, "Engine.ScrollRect")

 public:
  static void DescribeFields(FieldList<ScrollRect>& f);
  enum class MovementType { Unrestricted, Elastic, Clamped };

  std::shared_ptr<RectTransform> content;
  std::shared_ptr<RectTransform> viewport;  // nullptr: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  UIEvent<Vector2> onValueChanged;

  Vector2 Velocity() const { return _velocity; }
  void SetVelocity(Vector2 v) { _velocity = v; }
  void StopMovement() { _velocity = {0, 0}; }
  bool Dragging() const { return _dragging; }
  // 0 at the left/bottom, 1 at the right/top.
  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 position);

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

 protected:
  void LateUpdate() override;
  RectTransform& ViewRect() const;
  // The content's movement needed to bring it back inside after moving it by delta.
  Vector2 CalculateOffset(Vector2 delta);
  void UpdateBounds();
  void SetContentAnchoredPosition(Vector2 position);

  struct Bounds {
    Vector2 min, max;
    Vector2 Size() const { return max - min; }
  };
  Bounds _viewBounds, _contentBounds;
  Vector2 _velocity;
  bool _dragging = false;
  Vector2 _pointerStartLocal;
  Vector2 _contentStartPosition;
  Vector2 _previousPosition;
};

// How far an elastic view stretches past its edge for a pull of `overStretching`.
float RubberDelta(float overStretching, float viewSize);

}  // namespace Engine
