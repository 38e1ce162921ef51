/*
 * Flattens the active canvas trees into lists of entries, graphics and draw items, and keeps them
 * between runs. Run compares version counters with those it stored last time: a new shape rebuilds
 * the lists in Walk, new transforms alone refresh them in Resolve, and otherwise they are used as
 * they are. Entries lie parent before child, and items refer to them by index, so Resolve needs
 * just one forward pass. The tree version and the table of component types have no lock, so calls
 * must not overlap between threads.
 */
#include "engine/ui/FrameWalk.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentLookup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TreeVersion.h"

#include <algorithm>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>

namespace Engine {

namespace {

// Compared for equality only; what matters is that a change makes it differ from the value a walk
// stored.
std::uint64_t g_version = 1;

}  // namespace

void TreeVersion::Changed() { ++g_version; }
std::uint64_t TreeVersion::Current() { return g_version; }

namespace {

enum class Kind : std::uint8_t { Other, Rect, Canvas, Mask, Group, Raycaster, Graphic };

struct TypeKind {
  Kind kind = Kind::Other;
  std::ptrdiff_t graphicOffset = 0;  // from the component to its Graphic base
};

// What a component is to the walk, by its dynamic type: one small lookup per component instead
// of a name comparison per type asked for, or a cast.
TypeKind KindOf(const Component& component) {
  // Filled on first sight of each dynamic type. Most kinds go by exact type name, while the cast
  // to Graphic also catches classes derived from it.
  static std::unordered_map<const std::type_info*, TypeKind> kinds;
  const std::type_info* type = &typeid(component);
  if (auto it = kinds.find(type); it != kinds.end()) return it->second;
  TypeKind k;
  std::string_view name = component.TypeName();
  if (name == RectTransform::ComponentTypeName) k.kind = Kind::Rect;
  else if (name == Canvas::ComponentTypeName) k.kind = Kind::Canvas;
  else if (name == RectMask2D::ComponentTypeName) k.kind = Kind::Mask;
  else if (name == CanvasGroup::ComponentTypeName) k.kind = Kind::Group;
  else if (name == GraphicRaycaster::ComponentTypeName) k.kind = Kind::Raycaster;
  else if (auto* graphic = dynamic_cast<const Graphic*>(&component)) {
    // Graphic is never a virtual base, so the offset is the same for every object of the type.
    k.kind = Kind::Graphic;
    // The Graphic part may start at another address than the Component part. AsGraphic adds this
    // distance back, which replaces a dynamic_cast per object.
    k.graphicOffset = reinterpret_cast<const char*>(graphic) - reinterpret_cast<const char*>(&component);
  }
  kinds.emplace(type, k);
  return k;
}

// k must come from KindOf for this same component and have the kind Graphic; for other kinds the
// offset means nothing.
Graphic* AsGraphic(Component& component, const TypeKind& k) {
  return reinterpret_cast<Graphic*>(reinterpret_cast<char*>(&component) + k.graphicOffset);
}

ClipRect BoundsOf(const Rect& r, const Affine2D& m) {
  // All four corners are needed because a rotation can make any of them the outermost: a 2 by 2
  // square centred on the origin and turned by 45 degrees reaches from about -1.41 to 1.41 on both
  // axes.
  Vector2 corners[4] = {m.Apply({r.XMin(), r.YMin()}), m.Apply({r.XMin(), r.YMax()}), m.Apply({r.XMax(), r.YMax()}),
                        m.Apply({r.XMax(), r.YMin()})};
  ClipRect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Vector2& p : corners) {
    out.xMin = std::min(out.xMin, p.x);
    out.yMin = std::min(out.yMin, p.y);
    out.xMax = std::max(out.xMax, p.x);
    out.yMax = std::max(out.yMax, p.y);
  }
  return out;
}

// No clip means unlimited, so the first mask's bounds are taken whole and later ones are
// intersected.
void Clip(std::optional<ClipRect>& clip, const ClipRect& bounds) { clip = clip ? clip->Intersect(bounds) : bounds; }

// What the masks above an override-sorting canvas clip it to: it draws as if alone.
std::optional<ClipRect> ClipAbove(const GameObject& object) {
  // Parents are gathered upwards and then applied from the top down. The object itself is left
  // out; Visit and Resolve add its own mask afterwards.
  std::vector<const GameObject*> chain;
  for (const GameObject* o = object.Parent(); o; o = o->Parent()) chain.push_back(o);
  std::optional<ClipRect> clip;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (EnabledExactComponent<RectMask2D>(**it))
      if (const RectTransform* r = RectTransform::Of(**it)) Clip(clip, BoundsOf(r->GetRect(), r->WorldMatrix()));
  return clip;
}

}  // namespace

// Null when the canvas has no layer. The pointer leads into _layers, so it holds only until that
// vector grows or is cleared.
FrameWalk::Layer* FrameWalk::FindLayer(const Canvas& canvas) {
  for (Layer& layer : _layers)
    if (layer.canvas == &canvas) return &layer;
  return nullptr;
}

bool FrameWalk::SameShape() const {
  return _ran && TreeVersion::Current() == _treeVersion && GameObject::HierarchyVersion() == _hierarchyVersion;
}

void FrameWalk::Run(std::vector<MeshWork>* work, std::uint64_t pass) {
  if (!SameShape()) Walk();
  else if (GameObject::TransformVersion() != _transformVersion) Resolve();
  // The counters are stored after the work because Resolve reads the old _transformVersion to tell
  // which subtrees were written since.
  _treeVersion = TreeVersion::Current();
  _hierarchyVersion = GameObject::HierarchyVersion();
  _transformVersion = GameObject::TransformVersion();
  _ran = true;
  Emit(work, pass);
}

void FrameWalk::Walk() {
  _entries.clear();
  _graphics.clear();
  _items.clear();
  _itemEntries.clear();
  _layers.clear();

  std::vector<Canvas*> order;
  for (Canvas* c : Canvas::AllEnabled())
    if (c->IsActiveAndEnabled() && c->IsLayer()) order.push_back(c);
  // Nested override canvases sort with the roots; ties keep enable order (creation order).
  std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
  _layers.reserve(order.size());
  // Every layer is added before the first Visit, since the visits carry pointers into _layers. A
  // raycaster on the root canvas or on the layer's own canvas makes the layer raycastable.
  for (Canvas* c : order) {
    Canvas& root = c->RootCanvas();
    bool raycastable = EnabledExactComponent<GraphicRaycaster>(root.Owner()) != nullptr ||
                       EnabledExactComponent<GraphicRaycaster>(c->Owner()) != nullptr;
    _layers.push_back({c, raycastable, {}, {}});
  }

  // Only root canvases start a descent; nested ones are met on the way down. A root canvas without
  // a layer is skipped with all its tree.
  for (Canvas* canvas : Canvas::AllEnabled())
    if (canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) {
      State state;
      state.layer = FindLayer(*canvas);
      if (state.layer) Visit(canvas->Owner(), -1, state);
    }

  std::size_t total = 0;
  for (const Layer& layer : _layers) total += layer.items.size();
  _items.reserve(total);
  _itemEntries.reserve(total);
  // One descent can switch between layers, so items are first collected per layer and joined here
  // in sorting order. _items and _itemEntries must keep the same length and order, because Resolve
  // pairs them by position.
  for (Layer& layer : _layers) {
    _items.insert(_items.end(), layer.items.begin(), layer.items.end());
    _itemEntries.insert(_itemEntries.end(), layer.entries.begin(), layer.entries.end());
    layer.items.clear();
    layer.entries.clear();
  }
}

// Adds an entry for the object, items for its graphics, then does the same for its active
// children. state is passed by value, so what one child changes does not reach its siblings.
void FrameWalk::Visit(const GameObject& object, std::int32_t parent, State state) {
  // One pass over the components finds everything the walk asks of them.
  const RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  bool mask = false;
  int graphics = 0;
  GroupState groups = state.groups;
  for (const auto& c : object.Components()) {
    if (c->IsDestroyed()) continue;
    TypeKind k = KindOf(*c);
    if (k.kind == Kind::Other) continue;
    if (k.kind == Kind::Rect) {
      // Taken before the enabled test below, so a RectTransform counts whether or not it is
      // enabled; if there are several, the first one wins.
      if (!rect) rect = static_cast<const RectTransform*>(c.get());
      continue;
    }
    if (!c->IsActiveAndEnabled()) continue;
    switch (k.kind) {
      case Kind::Canvas:
        if (!canvas) canvas = static_cast<Canvas*>(c.get());
        break;
      case Kind::Mask: mask = true; break;
      case Kind::Group: {
        auto* group = static_cast<const CanvasGroup*>(c.get());
        // Below a parent alpha of 0.5, a group of 0.4 gives 0.2; if it ignores its parents it
        // gives 0.4, and the inherited flags are replaced as well.
        if (group->IgnoreParentGroups()) groups = {group->Alpha(), group->Interactable(), group->BlocksRaycasts()};
        else {
          groups.alpha *= group->Alpha();
          groups.interactable = groups.interactable && group->Interactable();
          groups.blocksRaycasts = groups.blocksRaycasts && group->BlocksRaycasts();
        }
        break;
      }
      case Kind::Graphic: ++graphics; break;
      default: break;
    }
  }

  std::optional<RectTransform::Resolved> above;
  if (parent >= 0) above = _entries[static_cast<std::size_t>(parent)].resolved;
  RectTransform::Resolved resolved = RectTransform::ResolveStep(object, rect, above ? &*above : nullptr, true);

  // A nested canvas with override sorting is a layer of its own: it starts from what every
  // object above it contributes, as if drawn alone.
  Layer* own = canvas && canvas != state.layer->canvas && canvas->OverrideSorting() ? FindLayer(*canvas) : nullptr;
  if (own) {
    state.layer = own;
    // The groups are built again from the topmost object down to this one, replacing those
    // gathered in the component loop.
    GroupState fromAbove;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = object.Parent(); o; o = o->Parent()) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) fromAbove.Apply(**it);
    fromAbove.Apply(object);
    groups = fromAbove;
    state.clip = ClipAbove(object);
  }
  state.groups = groups;
  // Done before the entry and the items are made, so a mask clips the graphics on its own object
  // as well as its children.
  if (mask && rect) Clip(state.clip, BoundsOf(resolved.rect, resolved.world));

  // An index stays right while _entries grows during the descent, where a pointer could be left
  // dangling.
  auto index = static_cast<std::uint32_t>(_entries.size());
  _entries.push_back({&object, rect, parent, mask, own != nullptr, resolved, state.clip});

  // Items need the final groups, clip and matrix, which depend on all components, hence a second
  // pass; the count spares objects without graphics from it.
  if (graphics > 0)
    for (const auto& c : object.Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      TypeKind k = KindOf(*c);
      if (k.kind != Kind::Graphic) continue;
      Graphic* graphic = AsGraphic(*c, k);
      state.layer->items.push_back(
          {graphic, state.layer->canvas, state.groups, state.clip, state.layer->raycastable, resolved.world,
           rect ? std::optional<Rect>(resolved.rect) : std::nullopt});
      state.layer->entries.push_back(index);
      _graphics.emplace_back(graphic, index);
    }

  for (const auto& child : object.Children())
    if (child->ActiveSelf()) Visit(*child, static_cast<std::int32_t>(index), state);
}

void FrameWalk::Resolve() {
  const std::uint64_t since = _transformVersion;
  for (Entry& e : _entries) {
    // The parent has a lower index, so it is already up to date here. The vector does not grow in
    // this loop, so the pointer holds.
    const Entry* parent = e.parent >= 0 ? &_entries[static_cast<std::size_t>(e.parent)] : nullptr;
    // A quiet parent answers for its whole subtree, so the object is read only below a written one.
    e.quiet = (parent && parent->quiet) || e.object->SubtreeStamp() <= since;
    // If a parent only moved, an unwritten child keeps its rectangle and local matrix and needs
    // one multiplication. If the parent's rectangle changed, the child's may depend on it, so the
    // full step runs even for a quiet child.
    if (e.quiet && !(parent && parent->rectChanged)) {
      if (parent) e.resolved.world = parent->resolved.world * e.resolved.local;
      e.rectChanged = false;
    } else {
      Rect before = e.resolved.rect;
      e.resolved = RectTransform::ResolveStep(*e.object, e.rect, parent ? &parent->resolved : nullptr, true);
      e.rectChanged = e.resolved.rect != before;
    }
    // Clips are worked out anew for quiet entries too, because a mask further up may have moved.
    e.clip = e.ownLayer ? ClipAbove(*e.object) : parent ? parent->clip : std::nullopt;
    if (e.mask && e.rect) Clip(e.clip, BoundsOf(e.resolved.rect, e.resolved.world));
  }
  // Only matrix, rectangle and clip are refreshed; groups, canvas and the raycast flag stay as
  // Walk found them.
  for (std::size_t i = 0; i < _items.size(); ++i) {
    const Entry& e = _entries[_itemEntries[i]];
    _items[i].world = e.resolved.world;
    if (e.rect) _items[i].rect = e.resolved.rect;
    _items[i].clip = e.clip;
  }
}

void FrameWalk::Emit(std::vector<MeshWork>* work, std::uint64_t pass) {
  // Without a list the graphics are not marked with the pass either.
  if (!work) return;
  work->reserve(work->size() + _graphics.size());
  for (const auto& [graphic, entry] : _graphics) {
    graphic->SetMeshPass(pass);
    work->push_back({graphic, _entries[entry].resolved.rect});
  }
}

bool FrameWalk::StillValid() const { return SameShape() && GameObject::TransformVersion() == _transformVersion; }

}  // namespace Engine
