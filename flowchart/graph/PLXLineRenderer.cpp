/*
 * Gathers the lines of a graph into one UI mesh that is refilled through listeners. While enabled,
 * an update hook fits the rectangle to its parent and marks the vertices dirty. The fill then sets
 * up the offset, the content matrix and the frame time, and raises the listeners, which call the
 * vertex writers. The writers work only while the builder pointer is set, that is, during a fill.
 * Blocks split the vertices and indices into consecutive ranges.
 */
#include "flowchart/graph/PLXLineRenderer.h"

#include "flowchart/graph/PLXSystemManager.h"

#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Halfday::Graph {

using Engine::Color32;
using Engine::Vector2;

namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The finite test must come first: std::max would hand a NaN in this position straight back. Zero
// and negative scales become 0.001.
float SafeScale(float v) {
  if (!std::isfinite(v)) v = 1;
  return std::max(v, 0.001f);
}

// The x scale a rectangle gives what is under it; a root canvas scales by its factor.
float RectScaleOf(const Engine::GameObject& object) {
  float s = object.LocalTransform().LocalScale.x;
  if (auto canvas = object.GetComponent<Engine::Canvas>(); canvas && canvas->Enabled() && canvas->IsRootCanvas())
    s *= canvas->ScaleFactor();
  return s;
}

}  // namespace

// Both values go through their setters, so a loaded tiling scale is clamped and the parent list is
// rebuilt.
void PLXLineRenderer::DescribeFields(Engine::FieldList<PLXLineRenderer>& f) {
  f.AddProperty<bool>(
      "_compensateScaleOfParents", [](const PLXLineRenderer& r) { return r._compensateScaleOfParents; },
      [](PLXLineRenderer& r, bool v) { r.SetCompensateScaleOfParents(v); });
  f.AddProperty<float>(
      "m_TilingScale", [](const PLXLineRenderer& r) { return r._tilingScale; },
      [](PLXLineRenderer& r, float v) { r.SetTilingScale(v); });
}

float PLXLineRenderer::RectScaleX() const {
  float x = Owner().LocalTransform().LocalScale.x;
  if (!std::isfinite(x) || !Engine::RectTransform::Of(Owner())) return 1;
  return std::max(x, 0.0001f);
}

// The lower bound keeps the division in AddUIVertexQuadTiled away from zero.
void PLXLineRenderer::SetTilingScale(float scale) { _tilingScale = std::max(scale, 0.0001f); }

void PLXLineRenderer::SetTexture(Engine::TextureId texture) {
  if (texture == _texture) return;
  _texture = texture;
  SetMaterialDirty();
}

// Collects the rectangles from the renderer itself up to the root, its own first. The references
// are weak, so the list does not keep parents alive; FitToParents skips those that are gone.
void PLXLineRenderer::SetCompensateScaleOfParents(bool value) {
  _compensateScaleOfParents = value;
  _parentsToCompensateScale.clear();
  for (Engine::GameObject* o = &Owner(); o; o = o->Parent())
    if (Engine::RectTransform* rect = Engine::RectTransform::Of(*o))
      _parentsToCompensateScale.push_back(rect->shared_from_this());
}

void PLXLineRenderer::OnEnable() {
  Graphic::OnEnable();
  // Passes the current value again just to rebuild the list, as the parents may have changed while
  // the renderer was disabled.
  SetCompensateScaleOfParents(_compensateScaleOfParents);
  PLXSystemManager::AddToUpdate(this, [this] { OnUpdate(); });
}

// The hook captures this, so it must not outlast the enabled state.
void PLXLineRenderer::OnDisable() { PLXSystemManager::RemoveFromUpdate(this); }

// Marks the mesh dirty even when the scale came out the same, so the listeners write the lines
// anew after each successful fit.
void PLXLineRenderer::OnUpdate() {
  if (FitToParents()) SetVerticesDirty();
}

bool PLXLineRenderer::FitToParents() {
  Engine::RectTransform* rect = Engine::RectTransform::Of(Owner());
  Engine::Canvas* canvas = GetCanvas();
  if (!rect || !canvas) return false;
  rect->Stretch();
  // A reference into the transform: every assignment below changes the object's real scale at
  // once.
  Engine::Vector3& scale = Owner().LocalTransform().LocalScale;
  if (canvas->Mode() == Engine::Canvas::RenderMode::WorldSpace) {
    scale = {1, 1, 1};
    rect->SetPivot({0.5f, 0.5f});
  } else {
    // Undoes only the canvas factor: a factor of 2 gives 0.5. Scales of parents in between are
    // handled by the loop below.
    float s = 1 / std::max(canvas->ScaleFactor(), 0.0001f);
    scale = {s, s, s};
  }
  // With canvas factor 2 and one parent scaled 0.5, the scale starts at 0.5. The own entry makes
  // it 1, the parent 2 and the canvas 1 again, so the product over the chain, 1 * 0.5 * 2, is 1.
  if (_compensateScaleOfParents) {
    for (auto& weak : _parentsToCompensateScale) {
      auto parent = weak.lock();
      if (!parent || parent->IsDestroyed()) continue;
      // The renderer's own entry undoes the scale just set; the canvas's entry its factor.
      float divisor = std::max(&parent->Owner() == &Owner() ? scale.x : RectScaleOf(parent->Owner()), 0.0001f);
      scale = {scale.x / divisor, scale.y / divisor, scale.z / divisor};
    }
  }
  scale = {SafeScale(scale.x), SafeScale(scale.y), SafeScale(scale.z)};
  return true;
}

void PLXLineRenderer::OnPopulateMesh(Engine::VertexBuilder& builder) {
  builder.Clear();
  // The content may have been zoomed since the last hook run: the vertices are written for
  // the scale the renderer has when they are drawn.
  FitToParents();
  _vh = &builder;
  _blockStart = 0;
  _blockIndexStart = 0;
  _offset = {0, 0};
  // Only an overlay canvas gets an offset; in other modes the writers subtract zero unless a
  // listener sets one.
  if (Engine::Canvas* canvas = GetCanvas(); canvas && canvas->Mode() == Engine::Canvas::RenderMode::ScreenSpaceOverlay)
    _offset = Engine::RectTransform::Of(Owner())->WorldPosition();
  // Leads from content space to world and from there into the renderer. It is taken after
  // FitToParents, because the fit changes the renderer's matrix.
  _contentToRenderer = Rect().WorldMatrix().Inverse() * ContentWorld();
  // Without a running engine the time is 0, so whatever advances by it stands still.
  _fillDeltaTime = Engine::Runtime::HasCurrent() ? static_cast<float>(Engine::Runtime::Current().Time().DeltaTime) : 0;
  _onPopulateMesh.Invoke();
  // Must come before the builder pointer is cleared, as CloseBlock uses it unchecked.
  CloseBlock();
  _vh = nullptr;
}

Engine::Affine2D PLXLineRenderer::ContentWorld() const {
  Engine::GameObject* parent = Owner().Parent();
  return parent ? Engine::RectTransform::ResolveOf(*parent).world : Engine::Affine2D{};
}

void PLXLineRenderer::AddUIVertexQuad(const Vector2 (&v)[4], const std::array<Vector2, 4>& uvs, Color32 color) {
  if (!Writable()) return;
  // All corners are tested before the first vertex is added, so a dropped shape leaves no stray
  // vertices.
  for (const Vector2& p : v)
    if (!Finite(p)) return;
  auto i0 = static_cast<std::uint32_t>(_vh->CurrentVertCount());
  for (int k = 0; k < 4; ++k)
    _vh->AddVert({v[k].x - _offset.x, v[k].y - _offset.y, -5}, color,
                 {uvs[static_cast<std::size_t>(k)].x, uvs[static_cast<std::size_t>(k)].y, 0, 0});
  // Two triangles share the diagonal between corners 0 and 2: starting at vertex 8 they are 8, 9,
  // 10 and 10, 11, 8.
  _vh->AddTriangle(i0, i0 + 1, i0 + 2);
  _vh->AddTriangle(i0 + 2, i0 + 3, i0);
}

// The lengths are distances along the line. With a tiling scale of 100, a piece from 50 to 250
// runs from u 0.5 to 2.5, two texture lengths; a next piece starting at 250 continues the pattern
// without a seam.
void PLXLineRenderer::AddUIVertexQuadTiled(const Vector2 (&v)[4], Color32 color, float startLen, float endLen) {
  float t = std::max(_tilingScale, 0.0001f);
  std::array<Vector2, 4> uvs{Vector2{startLen / t, 0}, Vector2{startLen / t, 1}, Vector2{endLen / t, 1},
                             Vector2{endLen / t, 0}};
  AddUIVertexQuad(v, uvs, color);
}

void PLXLineRenderer::AddUIVertexTriangle(const Vector2 (&v)[3], const Vector2 (&uvs)[3], Color32 color) {
  if (!Writable()) return;
  for (const Vector2& p : v)
    if (!Finite(p)) return;
  auto i0 = static_cast<std::uint32_t>(_vh->CurrentVertCount());
  for (int k = 0; k < 3; ++k)
    _vh->AddVert({v[k].x - _offset.x, v[k].y - _offset.y, 0}, color, {uvs[k].x, uvs[k].y, 0, 0});
  _vh->AddTriangle(i0, i0 + 1, i0 + 2);
}

void PLXLineRenderer::BeginBlock() {
  if (!Writable()) return;
  // The old block is closed with its stored starts before these are overwritten with the current
  // counts.
  CloseBlock();
  _blockStart = _vh->CurrentVertCount();
  _blockIndexStart = _vh->CurrentIndexCount();
}

void PLXLineRenderer::CloseBlock() {
  _vh->AddBlock(static_cast<std::uint32_t>(_blockStart), static_cast<std::uint32_t>(_blockIndexStart));
}

// The owner serves only as a map key and is not dereferenced. A second add keeps the first
// listener, so replacing one means removing it first.
void PLXLineRenderer::OnPopulateMeshAddListener(const void* owner, std::function<void()> listener) {
  if (_listenerIds.contains(owner)) return;
  _listenerIds[owner] = _onPopulateMesh.Add(std::move(listener));
}

// Does nothing for an unknown owner, so it may be called twice.
void PLXLineRenderer::OnPopulateMeshRemoveListener(const void* owner) {
  auto it = _listenerIds.find(owner);
  if (it == _listenerIds.end()) return;
  _onPopulateMesh.Remove(it->second);
  _listenerIds.erase(it);
}

}  // namespace Halfday::Graph
