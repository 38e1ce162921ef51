#pragma once
// From the main menu to the flowchart scene.
#include "core/preload/PreloadSceneHandle.h"

namespace Halfday {

class PreloadSceneTimeline : public PreloadSceneHandle {
 public:
  void Start() override;
  std::string_view Name() const override { return "PreloadSceneTimeline"; }

 private:
  Engine::Task<void> Steps();
};

}  // namespace Halfday
