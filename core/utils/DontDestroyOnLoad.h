#pragma once
// The keep-alive marker of scene-placed managers: on its first frame it moves its object (a
// root) to the keep-alive scene, so the object survives every scene load.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class DontDestroyOnLoad : public Engine::Component {
  HALFDAY_COMPONENT(DontDestroyOnLoad, "Halfday::DontDestroyOnLoad")

 public:
  // For a scene-placed manager waking on an object that carries this marker: when the
  // keep-alive scene already holds a live, marked copy of the manager's type (the scene that
  // placed it was loaded again), deactivates and destroys the new copy's object and returns
  // true; the manager then skips its set-up. Managers call it first thing when they wake.
  static bool LeaveIfKeptTwin(Engine::Component& manager);

 protected:
  void FirstFrame() override;
};

}  // namespace Halfday
