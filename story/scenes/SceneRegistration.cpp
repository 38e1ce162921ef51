/*
 * Adds the two side scenes' controllers to the global component registry, which must happen before
 * scene data that uses them is loaded.
 */
#include "story/scenes/SceneRegistration.h"

#include "story/scenes/DownloadVideoScene.h"
#include "story/scenes/GameResultScene.h"

namespace Halfday {

void RegisterSideSceneComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<GameResultScene>();
  registry.Register<DownloadVideoScene>();
}

}  // namespace Halfday
