#pragma once
// Automatic layout: elements report minimum, preferred and flexible sizes per axis; layout
// groups place their active children; content-size fitters size their own rectangle.
//
// Layout runs at the layout stage of every frame, over every tree that has a layout
// controller: widths first (sizes bottom-up, then placement top-down), then heights, so a
// wrapped text's height follows its final width. The kernel has no child-changed
// notification, so each frame's pass is complete rather than driven by dirty marks; a pass
// over a screen's controllers is cheap. ForceRebuildLayoutImmediate resolves a tree at once.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Geometry.h"

#include <vector>

namespace Engine {

class RectTransform;

struct LayoutSizes {
  float min = 0;
  float preferred = 0;
  float flexible = 0;
};

// Anything that reports layout sizes (images, texts, layout groups).
class LayoutElementSource {
 public:
  virtual ~LayoutElementSource() = default;
  virtual LayoutSizes GetLayoutSizes(int axis) = 0;
};

// Overrides the sizes reported by the object's other components; a negative value leaves
// the reported one.
class LayoutElement final : public Component {
  HALFDAY_COMPONENT(LayoutElement, "Engine.LayoutElement")

 public:
  static void DescribeFields(FieldList<LayoutElement>& f);
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

namespace LayoutUtility {
// The object's combined sizes on an axis (0 horizontal, 1 vertical).
LayoutSizes GetSizes(const GameObject& object, int axis);
inline float GetPreferredWidth(const GameObject& o) { return GetSizes(o, 0).preferred; }
inline float GetPreferredHeight(const GameObject& o) { return GetSizes(o, 1).preferred; }
}  // namespace LayoutUtility

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// A component that drives the rectangles of its object or its children.
class LayoutController : public Component {
 public:
  virtual void CalculateLayoutInput(int) {}
  virtual void SetLayout(int axis) = 0;
  // Self controllers (fitters) run before group controllers on the same object.
  virtual bool IsSelfController() const { return false; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class LayoutGroup : public LayoutController, public LayoutElementSource {
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  void SetPadding(Padding p) { padding = p; }

  void CalculateLayoutInput(int axis) override;
  LayoutSizes GetLayoutSizes(int axis) override { return _totals[axis]; }

 protected:
  // The active children taking part in layout, in sibling order.
  std::vector<RectTransform*> RectChildren() const;
  RectTransform& Self() const;
  virtual LayoutSizes Calculate(int axis, const std::vector<RectTransform*>& children) = 0;
  float StartOffset(int axis, float requiredSpaceWithoutPadding, float available) const;
  float AlignmentOnAxis(int axis) const;
  static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);
  static void SetChildPositionAlongAxis(RectTransform& child, int axis, float position);

 private:
  LayoutSizes _totals[2];
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true, childControlHeight = true;
  bool childForceExpandWidth = true, childForceExpandHeight = true;

  void SetLayout(int axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}
  LayoutSizes Calculate(int axis, const std::vector<RectTransform*>& children) override;

 private:
  void ChildSizes(RectTransform& child, int axis, bool control, bool expand, LayoutSizes& out) const;
  bool _vertical;
  // Per axis, from the sizes pass, reused by the placement pass that follows it.
  std::vector<RectTransform*> _children[2];
  std::vector<LayoutSizes> _childSizes[2];
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  HALFDAY_COMPONENT(HorizontalLayoutGroup, "Engine.HorizontalLayoutGroup")
 public:
  static void DescribeFields(FieldList<HorizontalLayoutGroup>& f);
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  HALFDAY_COMPONENT(VerticalLayoutGroup, "Engine.VerticalLayoutGroup")
 public:
  static void DescribeFields(FieldList<VerticalLayoutGroup>& f);
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
  HALFDAY_COMPONENT(GridLayoutGroup, "Engine.GridLayoutGroup")

 public:
  static void DescribeFields(FieldList<GridLayoutGroup>& f);
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class StartAxis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  StartAxis startAxis = StartAxis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void SetLayout(int axis) override;

 protected:
  LayoutSizes Calculate(int axis, const std::vector<RectTransform*>& children) override;
};

class ContentSizeFitter : public LayoutController {
  HALFDAY_COMPONENT(ContentSizeFitter, "Engine.ContentSizeFitter")

 public:
  static void DescribeFields(FieldList<ContentSizeFitter>& f);
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayout(int axis) override;
  bool IsSelfController() const override { return true; }
};

namespace LayoutRebuilder {
// Resolves the layout of the tree containing rect now.
void ForceRebuildLayoutImmediate(RectTransform& rect);
// The frame's pass over every tree with an enabled controller.
void RebuildAll();
}  // namespace LayoutRebuilder

}  // namespace Engine
