#pragma once
// A graph's pointer for touch editing: on each run of the kit's update hook it takes the
// input source's canvas position; the source's events pick the element under it (Raycaster)
// and drive presses, drags, releases, hover and deletion on the kit's elements, raising the
// matching hub events. A press on a context-menu item keeps the selection.
#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"

#include <memory>

namespace Engine {
class Canvas;
class Image;
class Sprite;
}  // namespace Engine

namespace Halfday::Graph {

class GraphManager;
class IElement;
class InputManager;
class Port;

class Pointer {
 public:
  Pointer() = default;
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;
  ~Pointer();

  // Scene data: an image that follows the finger and its sprites at rest and while pressed;
  // a canvas that carries dragged nodes (on top), riding with the pointer when
  // useLegacyDragMethod is set.
  Engine::Ref<Engine::Image> customImage;
  std::shared_ptr<Engine::Sprite> iconDefault, iconOnDrag;
  Engine::Ref<Engine::Canvas> exclusiveOnDragCanvas;
  bool useLegacyDragMethod = false;

  Engine::Vector3 position;  // the canvas pointer position of the last hook run

  void Initialize(GraphManager& graphManager);
  GraphManager* Manager() const { return _graphManager; }
  void Enable();
  void Disable();

  void OnUpdate();
  void OnPointerDown();
  void OnDrag();
  void OnPointerUp();
  void OnDeleteKeyPressed();
  void OnPointerHover();

  IElement* GetElementCloserToPointer() const;
  Port* RaycastPortOfOppositPolarity(Port& dragged) const;
  bool ImageIsActive() const;
  // Whether the element is this pointer's to drive: one of its graph's, or no graph's (a menu
  // item), so with several graphs on one source a press acts once.
  bool Drives(IElement* element) const;

 private:
  GraphManager* _graphManager = nullptr;
  InputManager* _source = nullptr;  // whose events the handlers are on
  int _handlers[5] = {0, 0, 0, 0, 0};
};

}  // namespace Halfday::Graph
