#pragma once
// One object in the keep-alive scene through which its roots can be inspected. A second copy
// destroys its own object when it wakes.
#include "engine/kernel/ComponentRegistry.h"

#include <vector>

namespace Halfday {

class DontdestroyOnLoadAccessor : public Engine::Component {
  HALFDAY_COMPONENT(DontdestroyOnLoadAccessor, "Halfday::DontdestroyOnLoadAccessor")

 public:
  // The stored accessor (no search, no creation); none until one has woken.
  static Engine::Ref<DontdestroyOnLoadAccessor> Instance() { return _instance; }
  // The roots of the scene that holds the accessor: the keep-alive scene.
  std::vector<Engine::Ref<Engine::GameObject>> GetAllRootsOfDontDestroyOnLoad() const;

 protected:
  void Wake() override;

 private:
  static inline Engine::Ref<DontdestroyOnLoadAccessor> _instance;
};

}  // namespace Halfday
