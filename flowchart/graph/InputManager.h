#pragma once
// Where the kit's touch editing reads its pointer: a scene's one input source, raising the
// five pointer events from the kit's update hook (so input is polled only on hook runs).
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/Math.h"

namespace Halfday::Graph {

class GraphManager;

class InputManager : public Engine::Component {
 public:
  // The stored source while it is alive, else the first one in the scenes (then stored).
  static InputManager* Instance();

  virtual Engine::Vector3 ScreenPointerPosition() = 0;
  // Overlay canvas: the screen position; else the graph's camera turns it into a world point
  // at the graph manager's depth.
  virtual Engine::Vector3 GetCanvasPointerPosition(const GraphManager& graphManager);
  virtual bool PointerPress() const = 0;
  virtual bool Aux0KeyPress() const = 0;
  virtual void OnUpdate() = 0;

  Engine::ListenerList<> e_OnPointerDown{"graph pointer down"};
  Engine::ListenerList<> e_OnDrag{"graph pointer drag"};
  Engine::ListenerList<> e_OnPointerUp{"graph pointer up"};
  Engine::ListenerList<> e_OnDelete{"graph delete"};
  Engine::ListenerList<> e_OnPointerHover{"graph pointer hover"};

 protected:
  void OnDestroy() override;
};

}  // namespace Halfday::Graph
