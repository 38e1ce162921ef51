/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle, a pivot position and a
 * world matrix on demand. None of these results is cached: a query walks up from the object to its
 * root canvas, then resolves each level back down from its parent's result. Setters store their
 * fields first and then call SyncTransform, which resolves the chain again and copies the pivot
 * into the kernel transform. The matrix is built only when asked for, since rectangles do not
 * depend on rotation or scale.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentLookup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TreeVersion.h"

namespace Engine {

namespace {

// A root canvas: its own rectangle is the screen divided by its scale factor.
const Canvas* RootCanvasOn(const GameObject& object) {
  // A disabled or nested canvas gives null, so a walk continues past it to the objects above.
  const Canvas* canvas = ExactComponent<Canvas>(object);
  return canvas && canvas->Enabled() && canvas->IsRootCanvas() ? canvas : nullptr;
}

}  // namespace

RectTransform* RectTransform::Of(const GameObject& object) {
  return ExactComponent<RectTransform>(object);
}

Ref<RectTransform> RectTransform::Ensure(GameObject& object) {
  if (auto rect = object.GetComponent<RectTransform>()) return rect;
  return object.AddComponent<RectTransform>();
}

void RectTransform::Changed() { SyncTransform(); }

void RectTransform::SetAnchorMin(Vector2 v) {
  _anchorMin = v;
  Changed();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  _anchorMax = v;
  Changed();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  _anchorMin = min;
  _anchorMax = max;
  Changed();
}
void RectTransform::SetPivot(Vector2 v) {
  _pivot = v;
  Changed();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  // An equal value stops here because SyncTransform would report a changed rectangle even when
  // nothing moved.
  if (v == _anchoredPosition) return;
  _anchoredPosition = v;
  SyncTransform();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == _sizeDelta) return;
  _sizeDelta = v;
  Changed();
}
// The pivot is kept. All four fields are set before the single sync, so no half-stretched
// rectangle reaches the kernel transform.
void RectTransform::Stretch() {
  _anchorMin = {0, 0};
  _anchorMax = {1, 1};
  _sizeDelta = {0, 0};
  _anchoredPosition = {0, 0};
  Changed();
}

// Looks at the direct parent only: a parent without a rect transform gives null even when an
// object further up has one.
RectTransform* RectTransform::ParentRectTransform() const {
  GameObject* parent = Owner().Parent();
  return parent ? Of(*parent) : nullptr;
}

// Resolves the rectangle (and world matrix, pivot position) of `object` by walking from the
// top of its chain down once: each rectangle follows from its parent's.
void RectTransform::Resolve(const GameObject& object, Resolved& out, bool world) {
  // Chains of up to 48 objects stay on the stack. The 49th copies the first 48 into the vector,
  // which then holds the whole chain, so the lookup below reads from one place or the other, never
  // both.
  constexpr int kInline = 48;
  const GameObject* inlineChain[kInline];
  std::vector<const GameObject*> longChain;
  int depth = 0;
  for (const GameObject* o = &object; o; o = o->Parent()) {
    if (depth < kInline) inlineChain[depth] = o;
    else {
      if (longChain.empty()) longChain.assign(inlineChain, inlineChain + kInline);
      longChain.push_back(o);
    }
    ++depth;
    // The root canvas is included and ends the walk; objects above it do not affect the result.
    if (RootCanvasOn(*o)) break;
  }
  auto at = [&](int i) { return depth <= kInline ? inlineChain[i] : longChain[static_cast<std::size_t>(i)]; };
  Resolved state;
  for (int i = depth - 1; i >= 0; --i) state = ResolveStep(*at(i), i == depth - 1 ? nullptr : &state, world);
  out = state;
}

RectTransform::Resolved RectTransform::ResolveStep(const GameObject& o, const Resolved* parent, bool world) {
  return ResolveStep(o, Of(o), parent, world);
}

// An object without a rect transform yields a zero rectangle, so for a rect child its anchors add
// nothing and its size is just its size delta. With world false, both matrices keep their default
// values and must not be read.
RectTransform::Resolved RectTransform::ResolveStep(const GameObject& o, const RectTransform* rect, const Resolved* parent,
                                                   bool world) {
  const Transform& t = o.LocalTransform();
  Rect parentRect = parent ? parent->rect : Rect{0, 0, 0, 0};
  Resolved out{{0, 0, 0, 0}, {}, {0, 0}, {}};
  Affine2D& local = out.local;
  // Only the top of a walk can be a root canvas: below it there is an enabled canvas above.
  // One drawn through its camera keeps its own size, placed in 3D by its object (WorldCanvas.h).
  if (const Canvas* root = parent ? nullptr : RootCanvasOn(o); root && rect && !root->ProjectingCamera()) {
    // On a 1280x720 screen with factor 2 and a centred pivot, the size is 640x360 and the
    // rectangle starts at (-320, -180). Scaling by 2 and moving by (640, 360) puts that corner at
    // pixel (0, 0) and the opposite one at (1280, 720).
    float s = root->ScaleFactor();
    Vector2 size = Screen::Size() * (1.0f / s);
    out.rect = {-rect->_pivot.x * size.x, -rect->_pivot.y * size.y, size.x, size.y};
    local = Affine2D::Translation(Mul(rect->_pivot, size) * s) * Affine2D::Scaling(s, s);
    // Where it stands once a camera draws it, as under a zero-size parent: the transform keeps
    // it while the canvas waits for its camera (scene data wakes it before the camera is set).
    out.pivotPosition = rect->_anchoredPosition;
  } else if (rect) {
    // For a parent 200 wide with its left edge at -100, anchors 0 to 1, size delta -20 and pivot
    // 0.5, the width is 180 and the rectangle starts at -90. The reference point is -100 + 200 *
    // 0.5 = 0, so the pivot lands at the anchored position.
    Vector2 size = Mul(rect->_anchorMax - rect->_anchorMin, parentRect.Size()) + rect->_sizeDelta;
    out.rect = {-rect->_pivot.x * size.x, -rect->_pivot.y * size.y, size.x, size.y};
    Vector2 anchorReference = Lerp(rect->_anchorMin, rect->_anchorMax, rect->_pivot);
    out.pivotPosition = parentRect.Min() + Mul(parentRect.Size(), anchorReference) + rect->_anchoredPosition;
    if (world)
      local = Affine2D::FromTransform({out.pivotPosition.x, out.pivotPosition.y, 0}, t.LocalRotation, t.LocalScale);
  } else if (world) {
    local = Affine2D::FromTransform(t.LocalPosition, t.LocalRotation, t.LocalScale);
  }
  if (world) out.world = parent ? parent->world * local : local;
  return out;
}

RectTransform::Resolved RectTransform::ResolveOf(const GameObject& object) {
  Resolved out;
  Resolve(object, out, true);
  return out;
}

Rect RectTransform::ParentRect() const {
  // A root canvas takes its size from the screen, not from a parent, so it reports a zero
  // rectangle here, as an object with no parent does.
  if (RootCanvasOn(Owner()) || !Owner().Parent()) return {0, 0, 0, 0};
  Resolved parent;
  Resolve(*Owner().Parent(), parent, false);
  return Of(*Owner().Parent()) ? parent.rect : Rect{0, 0, 0, 0};
}

Vector2 RectTransform::Size() const { return GetRect().Size(); }

Rect RectTransform::GetRect() const {
  Resolved resolved;
  Resolve(Owner(), resolved, false);
  return resolved.rect;
}

Vector2 RectTransform::LocalPivotPosition() const {
  Resolved resolved;
  Resolve(Owner(), resolved, false);
  return resolved.pivotPosition;
}

Affine2D RectTransform::WorldMatrix() const {
  Resolved resolved;
  Resolve(Owner(), resolved, true);
  return resolved.world;
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
  Rect r = GetRect();
  Affine2D m = WorldMatrix();
  return {m.Apply({r.XMin(), r.YMin()}), m.Apply({r.XMin(), r.YMax()}), m.Apply({r.XMax(), r.YMax()}),
          m.Apply({r.XMax(), r.YMin()})};
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
  Affine2D m = WorldMatrix();
  // A zero scale anywhere in the chain flattens the matrix, which then has no inverse; local is
  // left untouched.
  if (std::fabs(m.Determinant()) < 1e-12f) return false;
  local = m.Inverse().Apply(screen);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen, Vector4 padding) const {
  Vector2 local;
  if (!ScreenPointToLocal(screen, local)) return false;
  Rect r = GetRect();
  // Padding is left, bottom, right, top. Positive values shrink the area, negative ones enlarge
  // it, and points exactly on an edge count as inside.
  return local.x >= r.XMin() + padding.x && local.x <= r.XMax() - padding.z && local.y >= r.YMin() + padding.y &&
         local.y <= r.YMax() - padding.w;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Vector2 parentSize = ParentRect().Size();
  // The anchors already supply part of the size, so only the rest goes into the delta. With a
  // parent 200 wide and anchors 0.25 to 0.75 the span is 100, so a size of 150 stores 50. The
  // result holds for the parent's current size; a later parent resize changes it unless the
  // anchors coincide.
  float anchorSpan = i == 0 ? (_anchorMax.x - _anchorMin.x) * parentSize.x : (_anchorMax.y - _anchorMin.y) * parentSize.y;
  Vector2 delta = _sizeDelta;
  (i == 0 ? delta.x : delta.y) = size - anchorSpan;
  SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  bool horizontal = edge == Edge::Left || edge == Edge::Right;
  bool fromEnd = edge == Edge::Right || edge == Edge::Top;
  float anchor = fromEnd ? 1.0f : 0.0f;
  Vector2 aMin = _anchorMin, aMax = _anchorMax, size2 = _sizeDelta, pos = _anchoredPosition;
  if (horizontal) {
    // Both anchors collapse onto the edge, so the size delta is the whole size and no longer
    // follows the parent. For the right edge, inset 10, size 50 and pivot 0.5 give -10 - 25 = -35,
    // which puts the object's right side 10 inside the parent's.
    aMin.x = aMax.x = anchor;
    size2.x = size;
    pos.x = fromEnd ? -inset - size * (1 - _pivot.x) : inset + size * _pivot.x;
  } else {
    aMin.y = aMax.y = anchor;
    size2.y = size;
    pos.y = fromEnd ? -inset - size * (1 - _pivot.y) : inset + size * _pivot.y;
  }
  _anchorMin = aMin;
  _anchorMax = aMax;
  _sizeDelta = size2;
  _anchoredPosition = pos;
  SyncTransform();
}

void RectTransform::SetParent(const Ref<GameObject>& parent, bool worldPositionStays) {
  // Taken before reparenting, because the matrix depends on the current chain.
  Vector2 before = WorldMatrix().Apply({0, 0});
  Owner().SetParent(parent, worldPositionStays);
  if (worldPositionStays && Owner().Parent()) {
    Resolved parentResolved;
    Resolve(*Owner().Parent(), parentResolved, true);
    Vector2 target = parentResolved.world.Inverse().Apply(before);
    // The pivot's local position moves one for one with the anchored position, so adding the
    // remaining difference lands it on the target whatever the new anchors' reference point is.
    _anchoredPosition = _anchoredPosition + (target - LocalPivotPosition());
  }
  SyncTransform();
}

void RectTransform::OnEnable() { TreeVersion::Changed(); }
void RectTransform::OnDisable() { TreeVersion::Changed(); }

void RectTransform::SyncTransform() {
  // Written even when equal: taking the transform tells the frame walk the rectangle changed.
  Vector2 p = LocalPivotPosition();
  // Only x and y are written; z belongs to the kernel transform.
  Vector3& local = Owner().LocalTransform().LocalPosition;
  local.x = p.x;
  local.y = p.y;
}

}  // namespace Engine
