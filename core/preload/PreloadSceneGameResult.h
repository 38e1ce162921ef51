#pragma once
// From play to the separate result scene, loaded alone with its loader data.
#include "core/preload/PreloadSceneHandle.h"

namespace Halfday {

class PreloadSceneGameResult : public PreloadSceneHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadSceneGameResult"; }

 private:
  Engine::Task<void> Steps();
};

}  // namespace Halfday
