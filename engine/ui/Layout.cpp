/*
 * Sizes and places rects in two passes, the whole horizontal axis before the vertical one. In each
 * pass sizes are gathered from the leaves up, then applied from the root down, so a group knows
 * its children's needs before it shares out its own space. Controllers enter a shared registry
 * when enabled and leave it when disabled; the tree walks and RebuildAll find them there.
 * SetLayout of a row or column uses what Calculate stored for the same axis, so the two must run
 * in that order.
 */
#include "engine/ui/Layout.h"

#include "engine/ui/ComponentLookup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine {

namespace {

// Kept in the order of enabling, which is also the order in which RebuildAll meets the roots.
std::vector<LayoutController*>& Controllers() {
  static std::vector<LayoutController*> controllers;
  return controllers;
}
// Finds the controller behind a plain component pointer without a dynamic_cast. It must hold the
// same controllers as the list above.
std::unordered_map<const Component*, LayoutController*>& ControllerIndex() {
  static std::unordered_map<const Component*, LayoutController*> index;
  return index;
}
// Enabled controllers only: the walks skip disabled ones anyway.
LayoutController* ControllerOf(const Component* c) {
  auto& index = ControllerIndex();
  auto it = index.find(c);
  return it == index.end() ? nullptr : it->second;
}

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Self controllers do not count: only a group ties the children's layout to this object.
bool HasEnabledGroup(const GameObject& object) {
  for (auto& c : object.Components())
    if (LayoutController* controller = ControllerOf(c.get()); controller && !controller->IsSelfController()) return true;
  return false;
}

bool IgnoresLayout(const GameObject& object) {
  LayoutElement* e = EnabledExactComponent<LayoutElement>(object);
  return e && e->ignoreLayout;
}

// Taken before any controller runs: a controller may add a component (a missing rect
// transform), which would reallocate the list being walked.
std::vector<LayoutController*> ControllersOf(const GameObject& object) {
  std::vector<LayoutController*> controllers;
  for (auto& c : object.Components())
    if (LayoutController* controller = ControllerOf(c.get())) controllers.push_back(controller);
  return controllers;
}

void CalculateInputs(GameObject& object, int axis) {
  if (!object.ActiveInHierarchy()) return;
  // Children first, because a group's Calculate reads sizes its children must already have
  // updated. An inactive object drops its whole subtree.
  for (auto& child : object.Children()) CalculateInputs(*child, axis);
  for (LayoutController* controller : ControllersOf(object)) controller->CalculateLayoutInput(axis);
}

void SetLayouts(GameObject& object, int axis) {
  if (!object.ActiveInHierarchy()) return;
  const std::vector<LayoutController*> controllers = ControllersOf(object);
  // Self controllers go first: they may resize this object, and the groups then divide the
  // resulting size. The children follow last, once their own size on this axis is set.
  for (bool self : {true, false})
    for (LayoutController* controller : controllers)
      if (controller->IsSelfController() == self) controller->SetLayout(axis);
  for (auto& child : object.Children()) SetLayouts(*child, axis);
}

// Climbs only while the direct parent has an enabled group. With a group, then a plain object,
// then a second group below it, the climb from the second group stops there. An object whose
// parent has no group is its own root.
GameObject& LayoutRoot(GameObject& object) {
  GameObject* root = &object;
  while (root->Parent() && HasEnabledGroup(*root->Parent())) root = root->Parent();
  return *root;
}

void Rebuild(GameObject& root) {
  // Widths are final before any height is asked for; a flexible grid, for one, derives its row
  // count from its width.
  for (int axis = 0; axis < 2; ++axis) {
    CalculateInputs(root, axis);
    SetLayouts(root, axis);
  }
}

}  // namespace

void LayoutElement::DescribeFields(FieldList<LayoutElement>& f) {
  f.Add("ignoreLayout", &LayoutElement::ignoreLayout);
  f.Add("minWidth", &LayoutElement::minWidth);
  f.Add("minHeight", &LayoutElement::minHeight);
  f.Add("preferredWidth", &LayoutElement::preferredWidth);
  f.Add("preferredHeight", &LayoutElement::preferredHeight);
  f.Add("flexibleWidth", &LayoutElement::flexibleWidth);
  f.Add("flexibleHeight", &LayoutElement::flexibleHeight);
}

// Takes the largest value among the enabled sources, then lets a LayoutElement override each
// value. With an image preferring 100 and a text preferring 140 the result is 140; an element with
// preferredWidth 50 makes it 50, and with minWidth 80 as well it ends at 80.
LayoutSizes LayoutUtility::GetSizes(const GameObject& object, int axis) {
  LayoutSizes sizes;
  const LayoutElement* element = nullptr;
  for (auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (c->TypeName() == LayoutElement::ComponentTypeName) element = static_cast<const LayoutElement*>(c.get());
    // Sources are graphics (images, texts) or layout groups; the cast runs only on those.
    if (!Graphic::From(c.get()) && !ControllerOf(c.get())) continue;
    if (auto* source = dynamic_cast<LayoutElementSource*>(c.get())) {
      LayoutSizes s = source->GetLayoutSizes(axis);
      sizes.min = std::max(sizes.min, s.min);
      sizes.preferred = std::max(sizes.preferred, s.preferred);
      sizes.flexible = std::max(sizes.flexible, s.flexible);
    }
  }
  if (element) {
    float min = axis == 0 ? element->minWidth : element->minHeight;
    float preferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
    float flexible = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
    // Negative means not set; zero is a real override.
    if (min >= 0) sizes.min = min;
    if (preferred >= 0) sizes.preferred = preferred;
    if (flexible >= 0) sizes.flexible = flexible;
  }
  // Callers rely on preferred being at least min: SetLayout uses the two as clamp bounds, which
  // must be in order.
  sizes.preferred = std::max(sizes.preferred, sizes.min);
  return sizes;
}

void LayoutController::OnEnable() {
  Controllers().push_back(this);
  // List and index change together here and in OnDisable, or one would keep a pointer to a
  // controller that is gone.
  ControllerIndex()[this] = this;
}

void LayoutController::OnDisable() {
  auto& list = Controllers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  ControllerIndex().erase(this);
}

// --- groups

RectTransform& LayoutGroup::Self() const { return *RectTransform::Ensure(Owner()); }

// Gives the children in hierarchy order, which is their order in the layout. Inactive ones, those
// without a rect transform and those that ignore layout take up no space or spacing.
std::vector<RectTransform*> LayoutGroup::RectChildren() const {
  std::vector<RectTransform*> out;
  for (auto& child : Owner().Children()) {
    if (!child->ActiveSelf()) continue;
    RectTransform* rect = RectTransform::Of(*child);
    if (rect && !IgnoresLayout(*child)) out.push_back(rect);
  }
  return out;
}

void LayoutGroup::CalculateLayoutInput(int axis) { _totals[axis] = Calculate(axis, RectChildren()); }

// The alignment value counts through a 3 by 3 table, row by row: value 5 is column 2, row 1, so
// 1.0 horizontally (right) and 0.5 vertically (middle).
float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// With padding 10 on both sides, content of 80 and 200 available, the surplus is 100, so centred
// content starts at 10 + 50 = 60. If only 60 is available the surplus is -40 and the start is -10:
// the overflow is shared between both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding, float available) const {
  float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
  float surplus = available - required;
  return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
  // Vertical positions are distances down from the top edge, although screen y points up.
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, position, size);
}

void LayoutGroup::SetChildPositionAlongAxis(RectTransform& child, int axis, float position) {
  SetChildAlongAxis(child, axis, position, Axis(child.SizeDelta(), axis));
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, bool control, bool expand,
                                                 LayoutSizes& out) const {
  if (!control) {
    // A child the group does not control cannot shrink or grow, so its current size is both min
    // and preferred.
    out.min = out.preferred = Axis(child.SizeDelta(), axis);
    out.flexible = 0;
  } else {
    out = LayoutUtility::GetSizes(child.Owner(), axis);
  }
  // Applies to uncontrolled children too: their cell grows while they keep their size and are
  // aligned inside it.
  if (expand) out.flexible = std::max(out.flexible, 1.0f);
}

LayoutSizes HorizontalOrVerticalLayoutGroup::Calculate(int axis, const std::vector<RectTransform*>& children) {
  float combinedPadding = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  // True when the axis runs across the stacking direction: the width of a column or the height of
  // a row. Across, the largest child decides; along, the children add up.
  bool alongOtherAxis = _vertical != (axis == 1);
  LayoutSizes total{combinedPadding, combinedPadding, 0};
  // Children and sizes are stored under the same index, as SetLayout walks them in parallel.
  _children[axis] = children;
  _childSizes[axis].clear();
  for (RectTransform* child : children) {
    LayoutSizes s;
    ChildSizes(*child, axis, control, expand, s);
    _childSizes[axis].push_back(s);
    if (alongOtherAxis) {
      total.min = std::max(s.min + combinedPadding, total.min);
      total.preferred = std::max(s.preferred + combinedPadding, total.preferred);
      total.flexible = std::max(s.flexible, total.flexible);
    } else {
      total.min += s.min + spacing;
      total.preferred += s.preferred + spacing;
      total.flexible += s.flexible;
    }
  }
  if (!alongOtherAxis && !children.empty()) {
    // The loop adds a spacing after each child, so the last is taken back. Three children of 50
    // with spacing 10 and padding 5 + 5 make 10 + 180 - 10 = 180.
    total.min -= spacing;
    total.preferred -= spacing;
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
  const auto& children = _children[axis];
  const auto& sizes = _childSizes[axis];
  float size = Axis(Self().Size(), axis);
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  float alignment = AlignmentOnAxis(axis);
  bool alongOtherAxis = _vertical != (axis == 1);
  float combinedPadding = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  if (alongOtherAxis) {
    float inner = size - combinedPadding;
    for (std::size_t i = 0; i < children.size(); ++i) {
      RectTransform* child = children[i];
      const LayoutSizes& s = sizes[i];
      // With size 200 and padding 10 + 10, inner is 180. A child with min 50 and preferred 100
      // gets 100 if it is not flexible and 180 if it is. A child whose min exceeds inner keeps its
      // min and overflows.
      float required = std::clamp(inner, s.min, s.flexible > 0 ? std::max(s.min, size) : s.preferred);
      float start = StartOffset(axis, required, size);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        // An uncontrolled child keeps its size and is shifted within its cell by the alignment.
        float offsetInCell = (required - Axis(child->SizeDelta(), axis)) * alignment;
        SetChildPositionAlongAxis(*child, axis, start + offsetInCell);
      }
    }
    return;
  }
  LayoutSizes total = GetLayoutSizes(axis);
  float position = axis == 0 ? padding.left : padding.top;
  float flexibleMultiplier = 0;
  float surplus = size - total.preferred;
  if (surplus > 0) {
    // Nobody takes the surplus, so the block is aligned as a whole. The padding is subtracted
    // because StartOffset adds it again.
    if (total.flexible == 0) position = StartOffset(axis, total.preferred - combinedPadding, size);
    else if (total.flexible > 0) flexibleMultiplier = surplus / total.flexible;
  }
  float minMaxLerp = 0;
  // Says how far the children get from min to preferred: total min 100, total preferred 200 and
  // size 150 give 0.5, so a child with 20 and 60 gets 40. The test avoids dividing by zero; lerp
  // then stays 0, where min and preferred totals agree.
  if (total.min != total.preferred) minMaxLerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectTransform* child = children[i];
    const LayoutSizes& s = sizes[i];
    // Surplus goes out by flexible weight: size 300, preferred 200 and weights 1 and 3 give a
    // multiplier of 25, so the children gain 25 and 75.
    float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, position, childSize);
    } else {
      float offsetInCell = (childSize - Axis(child->SizeDelta(), axis)) * alignment;
      SetChildPositionAlongAxis(*child, axis, position + offsetInCell);
    }
    // Advances by the cell, not by the child's own size, so an uncontrolled child does not shift
    // its neighbours.
    position += childSize + spacing;
  }
}

LayoutSizes GridLayoutGroup::Calculate(int axis, const std::vector<RectTransform*>& children) {
  int n = static_cast<int>(children.size());
  float cell = Axis(cellSize, axis), gap = Axis(spacing, axis);
  int count = std::max(1, constraintCount);
  int minCells = 0, preferredCells = 0;
  if (axis == 0) {
    // A fixed column count reserves its full width even with fewer children. For fixed rows the
    // division rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    if (constraint == Constraint::FixedColumnCount) minCells = preferredCells = count;
    else if (constraint == Constraint::FixedRowCount) minCells = preferredCells = (n + count - 1) / count;
    else {
      minCells = 1;
      // Aims at a square: 7 children prefer 3 columns but can do with 1.
      preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    }
  } else {
    if (constraint == Constraint::FixedColumnCount) minCells = (n + count - 1) / count;
    else if (constraint == Constraint::FixedRowCount) minCells = count;
    else {
      // This width was set in the horizontal pass. At 320 without padding, cells of 100 and a gap
      // of 10 fit (320 + 10) / 110 = 3 columns, so 7 children need 3 rows. The small addend keeps
      // a column that fits exactly from being lost to rounding.
      float width = Self().Size().x;
      int columns = std::max(1, static_cast<int>(std::floor((width - padding.left - padding.right + spacing.x + 0.001f) /
                                                            (cellSize.x + spacing.x))));
      minCells = (n + columns - 1) / columns;
    }
    preferredCells = minCells;
  }
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  // There is one gap fewer than cells: 3 cells of 100 with a gap of 10 take 320 plus padding. Zero
  // cells leave just the padding.
  auto extent = [&](int cells) { return pad + (cell + gap) * cells - (cells > 0 ? gap : 0); };
  return {extent(minCells), std::max(extent(minCells), extent(preferredCells)), 0};
}

void GridLayoutGroup::SetLayout(int axis) {
  // Cells need both sizes, so they are placed in the vertical pass.
  if (axis == 0) return;
  auto children = RectChildren();
  int n = static_cast<int>(children.size());
  if (n == 0) return;
  Vector2 size = Self().Size();
  int cellCountX = 1, cellCountY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = std::max(1, constraintCount);
    cellCountY = (n + cellCountX - 1) / cellCountX;
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = std::max(1, constraintCount);
    cellCountX = (n + cellCountY - 1) / cellCountY;
  } else {
    // Without a positive step the division has no usable result, so all children count as fitting
    // on one line.
    cellCountX = cellSize.x + spacing.x <= 0 ? n
        : std::max(1, static_cast<int>(std::floor((size.x - padding.left - padding.right + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    cellCountY = cellSize.y + spacing.y <= 0 ? n
        : std::max(1, static_cast<int>(std::floor((size.y - padding.top - padding.bottom + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
  }
  // The low bit of the corner mirrors columns and the next one mirrors rows; value 3 mirrors both.
  int cornerX = static_cast<int>(startCorner) % 2;
  int cornerY = static_cast<int>(startCorner) / 2;
  int cellsPerMainAxis, actualX, actualY;
  if (startAxis == StartAxis::Horizontal) {
    cellsPerMainAxis = cellCountX;
    // Limits the block to cells in use, so alignment ignores empty lines: 7 children with room for
    // 3 columns and 5 rows use 3 by 3.
    actualX = std::clamp(cellCountX, 1, n);
    actualY = std::clamp(cellCountY, 1, (n + cellsPerMainAxis - 1) / cellsPerMainAxis);
  } else {
    cellsPerMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, n);
    actualX = std::clamp(cellCountX, 1, (n + cellsPerMainAxis - 1) / cellsPerMainAxis);
  }
  Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
  Vector2 start{StartOffset(0, required.x, size.x), StartOffset(1, required.y, size.y)};
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == StartAxis::Horizontal) {
      // With 3 per row, child 4 lands in column 1, row 1; the other start axis swaps the two
      // roles.
      x = i % cellsPerMainAxis;
      y = i / cellsPerMainAxis;
    } else {
      x = i / cellsPerMainAxis;
      y = i % cellsPerMainAxis;
    }
    // Mirrors within the used columns: of 3, column 0 becomes 2. A partly filled last row then
    // leaves its hole on the left.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

void ContentSizeFitter::SetLayout(int axis) {
  FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  if (fit == FitMode::Unconstrained) return;
  // Reads the sizes of its own object, including a group on it, which the preceding input pass has
  // calculated for this axis.
  LayoutSizes sizes = LayoutUtility::GetSizes(Owner(), axis);
  RectTransform::Ensure(Owner())->SetSizeWithCurrentAnchors(
      axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
      fit == FitMode::MinSize ? sizes.min : sizes.preferred);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) { Rebuild(LayoutRoot(rect.Owner())); }

void LayoutRebuilder::RebuildAll() {
  // Roots are gathered before anything is rebuilt, because a rebuild may enable a controller and
  // so change the list being walked.
  std::vector<GameObject*> roots;
  std::unordered_set<GameObject*> seen;
  for (LayoutController* controller : Controllers()) {
    GameObject& root = LayoutRoot(controller->Owner());
    // Nested groups that climb to the same root rebuild it once.
    if (seen.insert(&root).second) roots.push_back(&root);
  }
  for (GameObject* root : roots) Rebuild(*root);
}

}  // namespace Engine
