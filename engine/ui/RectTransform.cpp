#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace Engine {

namespace {

// A root canvas: its own rectangle is the screen divided by its scale factor.
const Canvas* RootCanvasOn(const GameObject& object) {
  for (auto& c : object.Components())
    if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && canvas->Enabled() && !canvas->IsDestroyed())
      return canvas->IsRootCanvas() ? canvas : nullptr;
  return nullptr;
}

}  // namespace

RectTransform* RectTransform::Of(const GameObject& object) {
  for (auto& c : object.Components())
    if (auto* rect = dynamic_cast<RectTransform*>(c.get()); rect && !rect->IsDestroyed()) return rect;
  return nullptr;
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
  if (v == _anchoredPosition) return;
  _anchoredPosition = v;
  SyncTransform();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == _sizeDelta) return;
  _sizeDelta = v;
  Changed();
}
void RectTransform::Stretch() {
  _anchorMin = {0, 0};
  _anchorMax = {1, 1};
  _sizeDelta = {0, 0};
  _anchoredPosition = {0, 0};
  Changed();
}

RectTransform* RectTransform::ParentRectTransform() const {
  GameObject* parent = Owner().Parent();
  return parent ? Of(*parent) : nullptr;
}

Rect RectTransform::ParentRect() const {
  if (RootCanvasOn(Owner())) return {0, 0, 0, 0};
  if (RectTransform* parent = ParentRectTransform()) return parent->GetRect();
  return {0, 0, 0, 0};
}

Vector2 RectTransform::Size() const {
  if (const Canvas* root = RootCanvasOn(Owner())) {
    Vector2 screen = Screen::Size();
    return screen * (1.0f / root->ScaleFactor());
  }
  Vector2 parentSize = ParentRect().Size();
  return Mul(_anchorMax - _anchorMin, parentSize) + _sizeDelta;
}

Rect RectTransform::GetRect() const {
  Vector2 size = Size();
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::LocalPivotPosition() const {
  if (RootCanvasOn(Owner())) return {0, 0};
  Rect parent = ParentRect();
  Vector2 anchorReference = Lerp(_anchorMin, _anchorMax, _pivot);
  return parent.Min() + Mul(parent.Size(), anchorReference) + _anchoredPosition;
}

Affine2D RectTransform::LocalMatrix() const {
  const Transform& t = Owner().LocalTransform();
  if (const Canvas* root = RootCanvasOn(Owner())) {
    float s = root->ScaleFactor();
    Vector2 size = Size();
    return Affine2D::Translation(Mul(_pivot, size) * s) * Affine2D::Scaling(s, s);
  }
  Vector2 p = LocalPivotPosition();
  return Affine2D::FromTransform({p.x, p.y, 0}, t.LocalRotation, t.LocalScale);
}

Affine2D RectTransform::WorldMatrix() const {
  Affine2D local = LocalMatrix();
  if (RootCanvasOn(Owner())) return local;
  GameObject* parent = Owner().Parent();
  if (!parent) return local;
  if (RectTransform* parentRect = Of(*parent)) return parentRect->WorldMatrix() * local;
  // A plain object in between: its kernel transform places the subtree.
  Affine2D chain;
  for (GameObject* o = parent; o; o = o->Parent()) {
    if (RectTransform* r = Of(*o)) return r->WorldMatrix() * chain * local;
    const Transform& t = o->LocalTransform();
    chain = Affine2D::FromTransform(t.LocalPosition, t.LocalRotation, t.LocalScale) * chain;
  }
  return chain * local;
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
  Rect r = GetRect();
  Affine2D m = WorldMatrix();
  return {m.Apply({r.XMin(), r.YMin()}), m.Apply({r.XMin(), r.YMax()}), m.Apply({r.XMax(), r.YMax()}),
          m.Apply({r.XMax(), r.YMin()})};
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
  Affine2D m = WorldMatrix();
  if (std::fabs(m.Determinant()) < 1e-12f) return false;
  local = m.Inverse().Apply(screen);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen, Vector4 padding) const {
  Vector2 local;
  if (!ScreenPointToLocal(screen, local)) return false;
  Rect r = GetRect();
  return local.x >= r.XMin() + padding.x && local.x <= r.XMax() - padding.z && local.y >= r.YMin() + padding.y &&
         local.y <= r.YMax() - padding.w;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Vector2 parentSize = ParentRect().Size();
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

void RectTransform::SyncTransform() {
  Vector2 p = LocalPivotPosition();
  Vector3& local = Owner().LocalTransform().LocalPosition;
  local.x = p.x;
  local.y = p.y;
}

}  // namespace Engine
