#pragma once
// Releases what it was asked to track, then clears the bundle and dependency caches.
#include "engine/content/ContentSystem.h"
#include "engine/kernel/ComponentRegistry.h"

#include <optional>
#include <vector>

namespace Halfday {

class ClearDependencies : public Engine::Component {
  HALFDAY_COMPONENT(ClearDependencies, "Halfday::ClearDependencies")

 public:
  void Track(const Engine::Content::Operation<Engine::Ref<Engine::Content::Asset>>& handle);
  void TrackScene(const Engine::Content::Operation<Engine::Content::SceneInstance>& handle);
  void TrackInstance(const Engine::Ref<Engine::GameObject>& instance);
  void TrackDownload(const Engine::Content::Operation<bool>& download);
  // True when the dependency cache was cleared.
  Engine::Task<bool> ClearAllDependenciesAsync();

 private:
  std::optional<Engine::Content::Operation<bool>> _inflightDownload;
  std::vector<Engine::Content::Operation<Engine::Ref<Engine::Content::Asset>>> _handles;
  std::vector<Engine::Content::Operation<Engine::Content::SceneInstance>> _sceneHandles;
  std::vector<Engine::Ref<Engine::GameObject>> _instances;
};

}  // namespace Halfday
