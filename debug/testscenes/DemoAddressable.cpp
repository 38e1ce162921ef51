/*
 * Loads templates named by loader data, makes a pool from each and cycles objects through them on
 * two timers. LoadObject fills the pool names and the queue, and TryCallObject then takes from the
 * first pool and returns from the front of the queue. New objects join at the back, so the front
 * is the one held longest.
 */
#include "debug/testscenes/DemoAddressable.h"

#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

#include <algorithm>

namespace Halfday {

void DemoAddressable::DescribeFields(Engine::FieldList<DemoAddressable>& f) {
  f.Add("_assetLoaderData", &DemoAddressable::_assetLoaderData);
  f.Add("_soundLoaderData", &DemoAddressable::_soundLoaderData);
  f.Add("LoadLocationKey", &DemoAddressable::LoadLocationKey);
  f.AddOperation("LoadObject", &DemoAddressable::LoadObjectButton);
  f.AddOperation("TryCallObject", &DemoAddressable::TryCallObject);
  f.AddOperation("ReleaseObject", &DemoAddressable::ReleaseObject);
}

Engine::Task<void> DemoAddressable::LoadObject(std::string) {
  // Keeps the component in memory across the waits below, after which its members are used again.
  auto self = shared_from_this();
  auto read = ReadLoaderData(_assetLoaderData);
  std::optional<AssetLoaderData> data = co_await read;
  if (!data) co_return;
  auto loader = AssetLoaderHandle::Instance();
  loader->AddPreloadData(*data);
  auto load = loader->Load();
  co_await load;
  auto pools = ObjectPoolManager::Instance();
  for (const auto& location : loader->Locations(data->Key)) {
    auto templ = std::dynamic_pointer_cast<Engine::Content::TemplateAsset>(loader->AssetAt(location.PrimaryKey));
    // Assets under the key that are not templates are skipped.
    if (!templ) continue;
    pools->CreateAssetToPool(templ->Root(), location.PrimaryKey, true);
    // Later takes ask for the pool by the root object's name, not by the location key.
    const std::string& pool = templ->Root()->Name();
    // A second load of the same data must not list a pool twice.
    if (std::find(_poolNames.begin(), _poolNames.end(), pool) == _poolNames.end()) _poolNames.push_back(pool);
    if (auto taken = pools->Get(pool, RootName::GameObject)) _queue.push_back(taken);
  }
}

void DemoAddressable::TryCallObject() {
  // The first timer reads front(), which is undefined on an empty vector; names are not removed
  // later, so one check is enough.
  if (_poolNames.empty()) {
    Engine::Log::Error("DemoAddressable: nothing is pooled yet; load the objects first");
    return;
  }
  // Both timers capture a bare this and are tied to the component by AddTo.
  Engine::Interval(1.0)
      .Subscribe([this](std::int64_t) {
        if (auto taken = ObjectPoolManager::Instance()->Get(_poolNames.front(), RootName::GameObject))
          _queue.push_back(taken);
      })
      .AddTo(*this);
  Engine::Interval(1.1)
      .Subscribe([this](std::int64_t) {
        // Objects of a released pool went with it.
        while (!_queue.empty() && !Engine::Alive(_queue.front())) _queue.pop_front();
        // The loop above may have emptied the queue.
        if (_queue.empty()) return;
        // Copied before the pop, which destroys the queue's own element.
        auto oldest = _queue.front();
        _queue.pop_front();
        ObjectPoolManager::Instance()->ReturnToPool(oldest);
      })
      .AddTo(*this);
}

void DemoAddressable::ReleaseObject() { AssetLoaderHandle::Instance()->ReleaseAll(); }

}  // namespace Halfday
