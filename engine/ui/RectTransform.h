#pragma once
// The rectangle of a UI object inside its parent's rectangle.
//  - Size = (anchorMax − anchorMin) ⊙ parentSize + sizeDelta.
//  - The anchored position is the pivot's offset from the anchor reference point (the anchors
//    lerped by the pivot).
//  - Local coordinates have their origin at the pivot; y is up. World coordinates are screen
//    pixels (y up, origin bottom left); a root canvas maps its rectangle onto the screen.
// The object's kernel Transform supplies rotation, scale and z; its x and y are kept in step
// with the rectangle (read them, set the anchored position).
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Geometry.h"

#include <array>

namespace Engine {

class RectTransform final : public Component {
  HALFDAY_COMPONENT(RectTransform, "Engine.RectTransform")

 public:
  static void DescribeFields(FieldList<RectTransform>& f);
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  Vector2 AnchorMin() const { return _anchorMin; }
  Vector2 AnchorMax() const { return _anchorMax; }
  Vector2 Pivot() const { return _pivot; }
  Vector2 AnchoredPosition() const { return _anchoredPosition; }
  Vector2 SizeDelta() const { return _sizeDelta; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  // Stretches over the whole parent (anchors 0..1, no offsets).
  void Stretch();

  // The rectangle in local coordinates (origin at the pivot).
  Rect GetRect() const;
  Vector2 Size() const;
  // Parent-local position of the pivot.
  Vector2 LocalPivotPosition() const;
  Affine2D WorldMatrix() const;
  // Corners in world coordinates: bottom left, top left, top right, bottom right.
  std::array<Vector2, 4> GetWorldCorners() const;
  Vector2 WorldPosition() const { return WorldMatrix().Apply({0, 0}); }
  // Screen point to local point; false when the transform is degenerate.
  bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screen, Vector4 padding = {}) const;

  // Moves the object under parent (nullptr: a root); keeping the world position moves the
  // anchored position so the pivot stays where it is on screen.
  void SetParent(const Ref<GameObject>& parent, bool worldPositionStays = true);

  // Layout helpers.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The rectangle of the parent (a root canvas: the screen scaled by its factor).
  Rect ParentRect() const;
  RectTransform* ParentRectTransform() const;
  // Copies x and y of the pivot's local position into the kernel transform.
  void SyncTransform();

  // One level of the resolution, for walks that go down a tree once: object's rectangle and
  // world matrix from its parent's (top: the first object of the walk, with no parent state).
  struct Resolved {
    Rect rect;
    Affine2D world;
    Vector2 pivotPosition;
    Affine2D local;  // world = the parent's world * local
  };
  static Resolved ResolveStep(const GameObject& object, const Resolved* parent, bool world);
  // The same with the object's rect transform (or nullptr) already found.
  static Resolved ResolveStep(const GameObject& object, const RectTransform* rect, const Resolved* parent, bool world);
  // The rectangle and world matrix of any object, walking up to its root canvas.
  static Resolved ResolveOf(const GameObject& object);

  static RectTransform* Of(const GameObject& object);
  // The object's rect transform, added when missing.
  static Ref<RectTransform> Ensure(GameObject& object);

 protected:
  void Wake() override { SyncTransform(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  static void Resolve(const GameObject& object, Resolved& out, bool world);
  void Changed();

  Vector2 _anchorMin{0.5f, 0.5f};
  Vector2 _anchorMax{0.5f, 0.5f};
  Vector2 _pivot{0.5f, 0.5f};
  Vector2 _anchoredPosition{0, 0};
  Vector2 _sizeDelta{100, 100};
};

}  // namespace Engine
