/*
 * Tracks the live graphics and gives each a cached mesh that is rebuilt only when something it was
 * built from has changed. Setters just raise a flag. RebuildIfDirty weighs that flag, the material
 * and the rectangle against what the last build recorded, then fills the mesh, lets modifiers edit
 * it, adds the material outline and measures the bounds, in that order. Wake enters a graphic into
 * the shared list and index, and OnDestroy takes it out again.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentLookup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TreeVersion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace Engine {

namespace {
// A destroyed graphic leaves a hole, closed at the next listing, so tearing down thousands
// of graphics is not quadratic.
std::vector<Graphic*>& LiveGraphics() {
  static std::vector<Graphic*> graphics;
  return graphics;
}
// Null entries now in the live list. OnDestroy counts them up, All removes them and resets the
// count.
std::size_t g_holes = 0;
std::unordered_map<const Component*, Graphic*>& GraphicIndex() {
  static std::unordered_map<const Component*, Graphic*> index;
  return index;
}
}  // namespace

// Closing the holes shifts later entries, so each index is written again: from [A, null, C], C
// moves from 2 to 1, and OnDestroy would otherwise clear the wrong slot. The result is the live
// list itself, so while a caller iterates, a destroyed graphic turns its entry null and a newly
// woken one may reallocate the storage.
const std::vector<Graphic*>& Graphic::All() {
  auto& list = LiveGraphics();
  if (g_holes > 0) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->_liveIndex = i;
    g_holes = 0;
  }
  return list;
}

// Looks up the address alone and never reads through the pointer. Null is never a key, so it gives
// nullptr.
Graphic* Graphic::From(const Component* component) {
  auto& index = GraphicIndex();
  auto it = index.find(component);
  return it == index.end() ? nullptr : it->second;
}

// The frame walk keeps graphics by address until its next check.
Graphic::~Graphic() { TreeVersion::Changed(); }

void Graphic::Wake() {
  TreeVersion::Changed();
  RectTransform::Ensure(Owner());
  // The flag keeps a repeated Wake from listing the graphic twice, which would leave one entry
  // behind after OnDestroy.
  if (!_registered) {
    _liveIndex = LiveGraphics().size();
    LiveGraphics().push_back(this);
    GraphicIndex()[this] = this;
    _registered = true;
  }
}

void Graphic::OnDestroy() {
  if (!_registered) return;
  LiveGraphics()[_liveIndex] = nullptr;
  ++g_holes;
  GraphicIndex().erase(this);
  _registered = false;
}

// An equal colour returns early, so setting the same value every frame costs no rebuild.
void Graphic::SetColor(Color color) {
  if (color == _color) return;
  _color = color;
  SetVerticesDirty();
}

void Graphic::SetAlpha(float alpha) {
  Color c = _color;
  c.a = alpha;
  SetColor(c);
}

void Graphic::SetTransitionTint(Color tint) {
  if (tint == _transitionTint) return;
  _transitionTint = tint;
  SetVerticesDirty();
}

// Counts the material as shared, so the next InstanceMaterial clones it before handing it out for
// edits.
void Graphic::SetMaterial(Ref<Material> material) {
  _material = std::move(material);
  _ownsMaterial = false;
  SetMaterialDirty();
}

void Graphic::SetOwnMaterial(Ref<Material> material) {
  _material = std::move(material);
  // A null material is not owned, so InstanceMaterial will create one instead of dereferencing
  // null.
  _ownsMaterial = _material != nullptr;
  SetMaterialDirty();
}

float Graphic::PulseScale(double time) {
  float speed = _material ? _material->GetFloat("_Speed", 0) : 0;
  // Written as a negation so that a NaN speed also ends here. The reset makes a later pulse start
  // from rest.
  if (!(speed > 0)) {
    _pulsePhase = 0;
    _pulseTime = -1;
    return 1;
  }
  // Starts at rest, so a heart that just got its speed does not jump.
  if (_pulseTime >= 0 && time > _pulseTime) _pulsePhase = std::fmod(_pulsePhase + (time - _pulseTime) * speed, 1.0);
  // Stored even when time stood still or went back, so the next step is measured from here. At
  // speed 1, calls at 10.0 and 10.25 take the phase from 0 to 0.25, where the cosine is 0 and the
  // scale is 1.05; the peak of 1.1 comes at phase 0.5.
  _pulseTime = time;
  return 1 + PulseGrowth * static_cast<float>(0.5 - 0.5 * std::cos(_pulsePhase * 2 * std::numbers::pi));
}

// The first call on a shared material clones it, and later calls return that same copy. Each call
// marks the mesh dirty, even if the caller only reads. The reference holds only while this graphic
// keeps the material.
Material& Graphic::InstanceMaterial() {
  if (!_ownsMaterial) {
    _material = _material ? _material->Clone() : std::make_shared<Material>();
    _ownsMaterial = true;
  }
  SetMaterialDirty();
  return *_material;
}

// Dereferences without a check, so it relies on the RectTransform that Wake asks for.
RectTransform& Graphic::Rect() const { return *RectTransform::Of(Owner()); }

// The search starts at the graphic's own object and goes up through the parents, so the nearest
// match wins.
Canvas* Graphic::GetCanvas() const {
  for (GameObject* o = &Owner(); o; o = o->Parent())
    if (Canvas* canvas = EnabledExactComponent<Canvas>(*o)) return canvas;
  return nullptr;
}

bool Graphic::IsDirty(const Engine::Rect* currentRect) const {
  if (_verticesDirty) return true;
  // The address catches a material that was swapped, the version one that was edited in place.
  if (_material.get() != _builtMaterial || (_material && _material->Version() != _builtMaterialVersion)) return true;
  if (currentRect) return *currentRect != _builtRect;
  RectTransform* rect = RectTransform::Of(Owner());
  return rect && rect->GetRect() != _builtRect;
}

bool Graphic::RebuildIfDirty(const Engine::Rect* currentRect) {
  if (!IsDirty(currentRect)) return false;
  // Cleared, and the inputs recorded, before the mesh is built, so a change made during the build
  // marks the graphic dirty again instead of being lost.
  _verticesDirty = false;
  if (currentRect) _builtRect = *currentRect;
  else {
    RectTransform* rect = RectTransform::Of(Owner());
    _builtRect = rect ? rect->GetRect() : Engine::Rect{};
  }
  _builtMaterial = _material.get();
  _builtMaterialVersion = _material ? _material->Version() : 0;
  _mesh.Clear();
  OnPopulateMesh(_mesh);
  // Modifiers run in component order, each on the result of the one before, so two outlines also
  // outline each other's copies. The bounds are measured after all edits, so they take in the
  // moved copies.
  for (auto& c : Owner().Components())
    if (auto* modifier = dynamic_cast<MeshModifier*>(c.get()); modifier && c->IsActiveAndEnabled())
      modifier->ModifyMesh(_mesh);
  ApplyMaterialOutline();
  const auto& vertices = _mesh.Vertices();
  if (vertices.empty()) _meshBounds = {};
  else if (_mesh.BlocksCoverAll()) {
    // The same corners as the vertices give, without reading a large mesh (a graph's lines) again.
    const auto& blocks = _mesh.Blocks();
    float x0 = blocks[0].bounds.x, y0 = blocks[0].bounds.y, x1 = blocks[0].max.x, y1 = blocks[0].max.y;
    for (const MeshBlock& b : blocks) {
      x0 = std::min(x0, b.bounds.x);
      y0 = std::min(y0, b.bounds.y);
      x1 = std::max(x1, b.max.x);
      y1 = std::max(y1, b.max.y);
    }
    _meshBounds = {x0, y0, x1 - x0, y1 - y0};
  } else {
    float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
    for (const UIVertex& v : vertices) {
      x0 = std::min(x0, v.position.x);
      y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x);
      y1 = std::max(y1, v.position.y);
    }
    _meshBounds = {x0, y0, x1 - x0, y1 - y0};
  }
  return true;
}

void Graphic::ApplyMaterialOutline() {
  if (!_material || !_material->HasColor("_OutlineColor")) return;
  Color outline = _material->GetColor("_OutlineColor");
  if (outline.a <= 0) return;
  float w = _material->GetFloat("_OutlineWidth", 2);
  // Four copies, right, left, up and down, make five times the vertices. The material's own colour
  // and alpha are used as they are, without the vertex alpha.
  AddOffsetCopies(_mesh, {{w, 0}, {-w, 0}, {0, w}, {0, -w}}, outline, false);
}

bool Graphic::Raycast(Vector2 screen) const {
  RectTransform* rect = RectTransform::Of(Owner());
  return rect && rect->ContainsScreenPoint(screen, _raycastPadding);
}

bool Graphic::Raycast(Vector2 screen, const Affine2D& world, const Engine::Rect& r) const {
  // A matrix with a scale of about zero has no usable inverse, so a graphic flattened that way is
  // never hit.
  if (std::fabs(world.Determinant()) < 1e-12f) return false;
  Vector2 local = world.Inverse().Apply(screen);
  const Vector4 padding = _raycastPadding;
  return local.x >= r.XMin() + padding.x && local.x <= r.XMax() - padding.z && local.y >= r.YMin() + padding.y &&
         local.y <= r.YMax() - padding.w;
}

Color32 Graphic::VertexColor() const {
  Color c = _color;
  if (_material && _material->HasColor("_Color")) {
    Color tint = _material->GetColor("_Color");
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  }
  // Every factor multiplies, alpha included: a colour alpha of 0.5 under a tint alpha of 0.5 gives
  // 0.25.
  c = {c.r * _transitionTint.r, c.g * _transitionTint.g, c.b * _transitionTint.b, c.a * _transitionTint.a};
  return Color32::From(c);
}

void Graphic::AddRectQuad(VertexBuilder& builder, const Engine::Rect& r, Color32 color, Vector4 uv) {
  // uv: (u0, v0, u1, v1) with v0 at the top of the texture.
  UIVertex quad[4] = {
      {{r.XMin(), r.YMin(), 0}, color, {uv.x, uv.w, 0, 0}},
      {{r.XMin(), r.YMax(), 0}, color, {uv.x, uv.y, 0, 0}},
      {{r.XMax(), r.YMax(), 0}, color, {uv.z, uv.y, 0, 0}},
      {{r.XMax(), r.YMin(), 0}, color, {uv.z, uv.w, 0, 0}},
  };
  builder.AddQuad(quad);
}

void Graphic::OnPopulateMesh(VertexBuilder& builder) { AddRectQuad(builder, Rect().GetRect(), VertexColor()); }

// Rewrites the mesh as one block of vertices per offset followed by the original, since later
// triangles draw on top. A quad with four offsets becomes 20 vertices, with the original starting
// at 16.
void AddOffsetCopies(VertexBuilder& mesh, const std::vector<Vector2>& offsets, Color color, bool useGraphicAlpha) {
  // Real copies, because the mesh's own arrays are cleared below and refilled from these.
  std::vector<UIVertex> original = mesh.Vertices();
  std::vector<std::uint32_t> originalIndices = mesh.Indices();
  if (original.empty()) return;
  // The bounds kept per block do not know the moved copies, so they must go before the vertices
  // change.
  mesh.DropBlocks();
  auto& vertices = mesh.MutableVertices();
  auto& indices = mesh.MutableIndices();
  vertices.clear();
  indices.clear();
  Color32 base = Color32::From(color);
  for (std::size_t k = 0; k <= offsets.size(); ++k) {
    bool copy = k < offsets.size();
    auto start = static_cast<std::uint32_t>(vertices.size());
    for (const UIVertex& v : original) {
      UIVertex out = v;
      if (copy) {
        out.position.x += offsets[k].x;
        out.position.y += offsets[k].y;
        out.color = base;
        // Scales the effect by the vertex's alpha so that a faded graphic fades its outline too:
        // 128 * 128 / 255 gives 64.
        if (useGraphicAlpha) out.color.a = static_cast<std::uint8_t>(base.a * v.color.a / 255);
      }
      vertices.push_back(out);
    }
    // Indices count from the start of their own copy, so each is shifted by the vertices already
    // written.
    for (std::uint32_t i : originalIndices) indices.push_back(start + i);
  }
}

void Outline::ModifyMesh(VertexBuilder& mesh) {
  Vector2 d = effectDistance;
  AddOffsetCopies(mesh, {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}}, effectColor, useGraphicAlpha);
}

// The set of active modifiers is not among the things IsDirty compares, so switching one on or off
// has to mark the graphic itself.
void Outline::OnEnable() {
  if (auto g = GetComponent<Graphic>()) g->SetVerticesDirty();
}
void Outline::OnDisable() {
  if (auto g = GetComponent<Graphic>()) g->SetVerticesDirty();
}

}  // namespace Engine
