#pragma once
// A host that lives for the whole run, for routines started from code that has no component.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Routine.h"

#include <functional>

namespace Halfday {

class StaticCoroutine : public Engine::Component {
  HALFDAY_COMPONENT(StaticCoroutine, "Halfday::StaticCoroutine")

 public:
  // The host; made (object "StaticCoroutine", kept across scene loads) when there is none or
  // it was destroyed.
  static Engine::Ref<StaticCoroutine> Instance();
  // Runs routine on the host to its end, then onComplete (when given).
  static Engine::RoutineHandle DoCoroutine(Engine::Routine routine, std::function<void()> onComplete = {});

 private:
  static inline Engine::Ref<StaticCoroutine> _instance;
};

}  // namespace Halfday
