#pragma once
// Runs a component's callbacks for the platform. An exception from a callback is logged with
// the component's type and the callback's name; the engine goes on.
#include "engine/kernel/Object.h"

namespace Engine {

class ComponentCallbacks {
 public:
  // Wake (once) and, when enabled on an object active in the hierarchy, OnEnable.
  static void Activate(Component& c);
  static void Deactivate(Component& c);
  // OnDisable (when on) then OnDestroy (when awake); the component is destroyed after.
  static void Destroy(Component& c);
  static void FirstFrame(Component& c);
  static void Update(Component& c);
  static void LateUpdate(Component& c);
  static void ApplicationQuit(Component& c);

  static bool Started(const Component& c) { return c._started; }
  static bool On(const Component& c) { return c._on; }
  static int& UpdateSlot(Component& c) { return c._updateSlot; }

 private:
  template <typename F>
  static void Guard(Component& c, const char* callback, F&& f);
};

}  // namespace Engine
