#pragma once
// The frame's one walk over the canvas trees. At the mesh stage it goes down every root
// canvas once, resolving each rectangle and world matrix from its parent's, and yields both
// the graphics whose meshes to check (with their rectangles) and the draw items in draw order
// (layers by sorting order, depth-first inside a layer; a nested override-sorting canvas
// starts a layer of its own).
// The walk keeps what it found. While the trees keep their shape (nothing the UI's types
// report changed, TreeVersion, and no hierarchy change, GameObject::HierarchyVersion), the next
// walk only resolves the kept objects' rectangles, matrices and clips again, in the same order
// and by the same steps (from their kept local matrices where nothing below was written), so
// a parent that moved takes its children's built vertices along exactly as a full walk would. Render and raycasts reuse the items while no transform changed
// either (StillValid); otherwise they walk again.
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <memory>
#include <vector>

namespace Engine {

class FrameWalk {
 public:
  struct MeshWork {
    Graphic* graphic;
    Rect rect;
  };

  // Walks every tree; work (when given) gets every graphic reached, each marked with pass.
  void Run(std::vector<MeshWork>* work, std::uint64_t pass);
  // Whether the items of the last Run still describe the trees.
  bool StillValid() const;
  const std::vector<DrawItem>& Items() const { return _items; }

 private:
  struct Entry {
    const GameObject* object;
    const RectTransform* rect;
    std::int32_t parent;  // entry index; -1 at the top of a tree
    bool mask;
    bool ownLayer;  // a nested override-sorting canvas: clipped by the masks above alone
    RectTransform::Resolved resolved;
    std::optional<ClipRect> clip;  // after its own mask: what its graphics and children get
    // Of the last Resolve: nothing at or below it was written since the walk before; its
    // rectangle came out other than before.
    bool quiet = false, rectChanged = false;
  };
  struct Layer {
    Canvas* canvas;
    bool raycastable;
    std::vector<DrawItem> items;
    std::vector<std::uint32_t> entries;  // of each item
  };
  struct State {
    Layer* layer = nullptr;
    GroupState groups;
    std::optional<ClipRect> clip;
  };
  bool SameShape() const;
  void Walk();
  void Visit(const GameObject& object, std::int32_t parent, State state);
  // The kept objects' rectangles, matrices and clips again, top down. Below an object whose
  // subtree was not written (GameObject::SubtreeStamp) and whose parent kept its rectangle,
  // only the matrices are multiplied again, from the kept local ones, without touching the
  // objects.
  void Resolve();
  void Emit(std::vector<MeshWork>* work, std::uint64_t pass);
  Layer* FindLayer(const Canvas& canvas);

  std::vector<Entry> _entries;
  std::vector<std::pair<Graphic*, std::uint32_t>> _graphics;  // reached, in walk order, with their entry
  std::vector<Layer> _layers;
  std::vector<DrawItem> _items;
  std::vector<std::uint32_t> _itemEntries;
  std::uint64_t _treeVersion = 0;
  std::uint64_t _hierarchyVersion = 0;
  std::uint64_t _transformVersion = 0;
  bool _ran = false;
};

}  // namespace Engine
