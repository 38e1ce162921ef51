#pragma once
// A transition between two of the game's big screens: it empties what the previous screen
// left, loads the next screen's loader data through the asset loader, switches or loads the
// scene, and completes on the first OnAllAssetLoaded after it starts listening. A handle is
// started once (always made with std::make_shared); it keeps itself alive while it runs.
//
// A step that fails ends the handle: the error names the handle, the step and what is missing;
// the handle stops listening, the faders of the transition are taken down so the screen below
// stays usable, and nothing is published (play must not start on missing assets). The fader
// itself is only presentation: when it cannot be shown, that is logged and the steps go on.
#include "content/loader/AssetLoaderData.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

class PreloadSceneHandle : public std::enable_shared_from_this<PreloadSceneHandle> {
 public:
  virtual ~PreloadSceneHandle() = default;

  // Published once by every handle that completes; never completed itself.
  static Engine::Subject<Engine::Unit>& OnPreloadSceneCompleted();

  // Starts the handle's steps; returns at their first wait.
  virtual void Start() = 0;
  // Disposes every subscription in order (the list keeps its entries), then publishes
  // OnPreloadSceneCompleted.
  virtual void Dispose();

  virtual std::string_view Name() const = 0;
  std::size_t SubscriptionCount() const { return _disposables.size(); }

  // Shared steps, also used by the switch manager. ClearScreens empties the registry of live
  // screens.
  static void ClearScreens();
  // Shows the fader canvas and waits until it has faded in; the fader is taken down again if
  // the transition fails. A fader that cannot be shown is logged and skipped.
  static Engine::Task<void> ShowFader(std::string who);
  static void EmptyPools();
  static void ReleaseAssets();

 protected:
  // Runs the steps guarded, keeping the handle alive until they end.
  void Run(Engine::Task<void> steps);
  // The step now running, for the error of a failure.
  void Step(std::string_view step) { _step = step; }

  // Listens to the asset loader's OnAllAssetLoaded; the first one runs OnAllAssetsLoaded.
  void Listen();
  virtual void OnAllAssetsLoaded() { Dispose(); }

  // Reads the loader data of that name from the built-in resources; throws when it is missing.
  static Engine::Task<AssetLoaderData> LoadLoaderData(std::string name);
  static void Preload(const AssetLoaderData& data);
  static Engine::Task<void> LoadAssets();
  // Awaited, so that the target scene is active before its assets can complete the handle.
  static Engine::Task<void> SwitchTo(std::string key);
  // Loads the scene alone (single mode, activated, priority 1); throws when it cannot.
  static Engine::Task<void> LoadSceneAlone(std::string key);
  static Engine::Task<void> ReleaseAllScenes();

  std::vector<Engine::Disposable> _disposables;

 private:
  Engine::Task<void> Guarded(Engine::Task<void> steps);
  void Abandon();

  std::string _step = "start";
  // Faders shown by the transition under way; they end themselves on completion.
  static inline std::vector<std::weak_ptr<Engine::Component>> _openFaders;
};

}  // namespace Halfday
