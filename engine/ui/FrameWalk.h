#pragma once
// The frame's one walk over the canvas trees. At the mesh stage it goes down every root
// canvas once, resolving each rectangle and world matrix from its parent's, and yields both
// the graphics whose meshes to check (with their rectangles) and the draw items in draw order
// (layers by sorting order, depth-first inside a layer; a nested override-sorting canvas
// starts a layer of its own). Render and raycasts reuse those items while the walk's record
// still holds: nothing the UI's types report changed (TreeVersion), every walked object has
// its transform and children as walked, every collected graphic is still on and no
// component the walk saw switched off has come on. Otherwise they walk again.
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
    Transform transform;
    std::uint32_t firstChild, childCount;
  };
  struct Child {
    const GameObject* object;
    bool active;
  };
  struct Layer {
    Canvas* canvas;
    bool raycastable;
    std::vector<DrawItem> items;
  };
  struct State {
    Layer* layer = nullptr;
    GroupState groups;
    std::optional<ClipRect> clip;
  };
  void Visit(const GameObject& object, const RectTransform::Resolved* parent, State state);
  Layer* FindLayer(const Canvas& canvas);

  std::vector<Entry> _entries;
  std::vector<Child> _children;
  std::vector<std::weak_ptr<Component>> _off;  // UI components seen switched off
  std::vector<Layer> _layers;
  std::vector<DrawItem> _items;
  std::vector<MeshWork>* _work = nullptr;
  std::uint64_t _pass = 0;
  std::uint64_t _version = 0;
  bool _ran = false;
};

}  // namespace Engine
