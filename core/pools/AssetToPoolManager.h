#pragma once
// Turns every template the asset loader loads into a pool, and removes the pool when the
// asset is released. Placed in the start-up scene; disabling it stops pooling for the run.
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"

#include <string>
#include <vector>

namespace Halfday {

class AssetToPoolManager : public MonoSingleton<AssetToPoolManager> {
  HALFDAY_COMPONENT(AssetToPoolManager, "Halfday::AssetToPoolManager")

 public:
  std::vector<std::string> AssetAssignToPool;

 protected:
  void Init() override;
  void OnDisable() override;

 private:
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
