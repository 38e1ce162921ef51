#pragma once
// The game's interface screens as play gets them: the shipped assets, the component types of the
// game's start-up wiring, and the "UI" loader data pooled through the real asset loader, pool
// bridge and pool manager, on the virtual clock.
#include "app/GameStartup.h"
#include "content/fragments/UILoaderFragment.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace TestSupport {

class ShippedUIPools {
 public:
  ShippedUIPools() {
    Engine::RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = _data;
    _runtime = std::make_unique<Engine::Runtime>(options);
    _game = std::make_unique<Halfday::GameStartup>();
    auto init = _game->Content().Initialize();
    Run(init);
    Halfday::AssetToPoolManager::Instance();
    Pools = Halfday::ObjectPoolManager::Instance();
  }
  ~ShippedUIPools() {
    Pools.reset();
    _runtime->Shutdown();
    _game.reset();
    _runtime.reset();
    std::filesystem::remove_all(_data);
  }
  ShippedUIPools(const ShippedUIPools&) = delete;
  ShippedUIPools& operator=(const ShippedUIPools&) = delete;

  Engine::Runtime& Runtime() { return *_runtime; }

  // Loads the interface assets as entering play does.
  void LoadUI() {
    auto fragment = std::make_shared<Halfday::UILoaderFragment>();
    auto start = fragment->Start();
    fragment.reset();
    Run(start);
    start.Result();
  }

  // The live screens of that template under the UI root.
  int Open(const std::string& name) const {
    int count = 0;
    for (auto& child : Pools->Root(Halfday::RootName::UI)->Children())
      if (child->Name() == name && child->ActiveSelf() && !child->IsDestroyed()) ++count;
    return count;
  }

  template <typename T>
  void Run(const T& pending) {
    for (int i = 0; i < 100 && !pending.IsDone(); ++i) _runtime->Tick(0.02);
    ASSERT_TRUE(pending.IsDone());
  }

  Engine::Ref<Halfday::ObjectPoolManager> Pools;

 private:
  std::filesystem::path _data =
      std::filesystem::temp_directory_path() / ("halfday-uipools-" + std::to_string(TestSupport::ThisProcessId()));
  std::unique_ptr<Engine::Runtime> _runtime;
  std::unique_ptr<Halfday::GameStartup> _game;
};

}  // namespace TestSupport
