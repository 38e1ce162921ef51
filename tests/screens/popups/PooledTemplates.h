#pragma once
// The shipped popup templates as play gets them: the game's component types and content, and
// the "UI" loader data loaded, so each template labelled for it is a pool.
#include "app/GameStartup.h"
#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PopupTests {

inline const std::vector<std::string> TemplateNames = {"UIWarningPopupBase", "MessagePopup",   "HPPopup",
                                                       "CharacerRelationshipPopup", "UIWarningPopup", "ChangeLanguagePopup"};

inline Engine::RuntimeOptions ShippedAssets() {
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  options.Application.DataDir = std::filesystem::temp_directory_path() / ("halfday-popups-" + std::to_string(TestSupport::ThisProcessId()));
  return options;
}

// Needs the runtime made from ShippedAssets(); keeps what it made until destroyed.
class PooledTemplates {
 public:
  explicit PooledTemplates(Engine::Runtime& runtime) : _runtime(runtime) { Load(); }
  ~PooledTemplates() { std::filesystem::remove_all(_runtime.App().DataPath()); }

  template <typename T>
  void Run(const T& pending) {
    for (int i = 0; i < 100 && !pending.IsDone(); ++i) _runtime.Tick(0.01);
    ASSERT_TRUE(pending.IsDone());
  }
  Halfday::GameStartup& Game() { return _game; }

 private:
  void Load() {
    auto init = _game.Content().Initialize();
    Run(init);
    _loader = Halfday::AssetLoaderHandle::Instance();
    _bridge = Halfday::AssetToPoolManager::Instance();
    auto read = Halfday::ReadLoaderData("UILoader");
    Run(read);
    std::optional<Halfday::AssetLoaderData> data = read.Result();
    ASSERT_TRUE(data);
    _loader->AddPreloadData(*data);
    auto load = _loader->Load();
    Run(load);
  }

  Engine::Runtime& _runtime;
  Halfday::GameStartup _game;
  Engine::Ref<Halfday::AssetLoaderHandle> _loader;
  Engine::Ref<Halfday::AssetToPoolManager> _bridge;
};

}  // namespace PopupTests
