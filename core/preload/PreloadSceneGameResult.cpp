/*
 * Moves to the result scene: reads the loader data, releases the open scenes, loads the scene
 * alone and loads the assets last, so a scene that fails to load stops the run before them.
 */
#include "core/preload/PreloadSceneGameResult.h"

#include "core/sceneflow/SceneName.h"

namespace Halfday {

void PreloadSceneGameResult::Start() { Run(Steps()); }

Engine::Task<void> PreloadSceneGameResult::Steps() {
  auto self = shared_from_this();
  Step("listen");
  // Listening comes first, before LoadAssets can lead to the all-loaded event.
  Listen();
  Step("loader data");
  auto read = LoadLoaderData("GameResultLoader");
  AssetLoaderData data = co_await read;
  Step("preload");
  Preload(data);
  Step("release scenes");
  auto release = ReleaseAllScenes();
  co_await release;
  Step("load scene");
  auto scene = LoadSceneAlone(std::string(SceneName::GAME_REULT));
  co_await scene;
  Step("load");
  auto load = LoadAssets();
  co_await load;
}

}  // namespace Halfday
