/*
 * Takes the game to the flowchart scene in a fixed order: cover, empty, subscribe, switch, load.
 * The inherited OnAllAssetsLoaded then disposes the handle. Listen has to come before LoadAssets,
 * or a load that finishes quickly could complete unheard.
 */
#include "core/preload/PreloadSceneTimeline.h"

#include "core/sceneflow/SceneName.h"
#include "core/utils/Depug.h"

namespace Halfday {

namespace {
// The float divisors matter: 127 / 255 in integers would be 0 instead of about 0.498.
constexpr Engine::Color kAquamarine{127 / 255.0f, 1, 212 / 255.0f, 1};
}

void PreloadSceneTimeline::Start() { Run(Steps()); }

Engine::Task<void> PreloadSceneTimeline::Steps() {
  auto self = shared_from_this();
  Depug::LogColor("PreloadSceneTimeline ", kAquamarine);
  Step("clear screens");
  ClearScreens();
  Step("fader");
  auto fader = ShowFader(std::string(Name()));
  co_await fader;
  Step("empty pools");
  EmptyPools();
  Step("release assets");
  ReleaseAssets();
  Step("listen");
  Listen();
  Step("loader data");
  auto read = LoadLoaderData("TimelineLoader");
  AssetLoaderData data = co_await read;
  Step("switch");
  auto switching = SwitchTo(std::string(SceneName::GAME_TIMELINE));
  co_await switching;
  Step("preload");
  Preload(data);
  Step("load");
  auto load = LoadAssets();
  co_await load;
}

}  // namespace Halfday
