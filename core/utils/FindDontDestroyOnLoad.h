#pragma once
// Inspection aid: on its first frame, keeps the keep-alive scene's roots as the accessor
// reports them.
#include "engine/kernel/ComponentRegistry.h"

#include <vector>

namespace Halfday {

class FindDontDestroyOnLoad : public Engine::Component {
  HALFDAY_COMPONENT(FindDontDestroyOnLoad, "Halfday::FindDontDestroyOnLoad")

 public:
  const std::vector<Engine::Ref<Engine::GameObject>>& RootsFromDontDestroyOnLoad() const {
    return _rootsFromDontDestroyOnLoad;
  }

 protected:
  void FirstFrame() override;

 private:
  std::vector<Engine::Ref<Engine::GameObject>> _rootsFromDontDestroyOnLoad;
};

}  // namespace Halfday
