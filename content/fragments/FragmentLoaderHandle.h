#pragma once
// A one-shot load of one loader data for a flow step. Callers create a fragment (always through
// std::make_shared), await Start and drop it: the fragment then lives on through its
// subscription to the asset loader until it disposes itself.
#include "content/loader/AssetLoaderData.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"

#include <memory>
#include <vector>

namespace Halfday {

class FragmentLoaderHandle : public std::enable_shared_from_this<FragmentLoaderHandle> {
 public:
  virtual ~FragmentLoaderHandle() = default;

  // The base does nothing and completes at once.
  virtual Engine::Task<void> Start();
  // Disposes every subscription in order; the list keeps its entries.
  virtual void Dispose();

  std::size_t SubscriptionCount() const { return _disposables.size(); }

 protected:
  // Hands the loader data read from resource `name` to the asset loader, lets the resource go
  // and awaits the load.
  static Engine::Task<void> PreloadAndLoad(std::string name, AssetLoaderData data);

  std::vector<Engine::Disposable> _disposables;
};

}  // namespace Halfday
