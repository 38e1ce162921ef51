/*
 * Loads content through the shared asset loader in two ways: a theme from loader data built in
 * code, or an object set from loader data read by name. Both queue their data with AddPreloadData,
 * then await Load. The last theme's data is kept in the component, because ClearTheme takes from
 * it the key to remove.
 */
#include "debug/testscenes/SceneThemeUI.h"

#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void SceneThemeUI::DescribeFields(Engine::FieldList<SceneThemeUI>& f) {
  f.Add("_assetLoaderData", &SceneThemeUI::_assetLoaderData);
  f.Add("LoadLocationKey", &SceneThemeUI::LoadLocationKey);
  f.AddOperation("LoadTheme1", &SceneThemeUI::LoadTheme1);
  f.AddOperation("LoadTheme2", &SceneThemeUI::LoadTheme2);
  f.AddOperation("ClearTheme", &SceneThemeUI::ClearTheme);
  f.AddOperation("LoadObject", &SceneThemeUI::LoadObjectButton);
}

Engine::Task<void> SceneThemeUI::LoadScriptableTheme(std::string themeName) {
  auto self = shared_from_this();
  // Without this the previous theme's label would be loaded again with the new one.
  labelToPoolDatas.clear();
  labelToPoolDatas.push_back(LabelToPoolData{themeName, false, LabelToPoolData::ObjectType::GameObject});
  _scriptableLoaderData = AssetLoaderData{themeName, ThemeLoaderKey, labelToPoolDatas};
  for (const auto& entry : _scriptableLoaderData.LabelToPoolDatas) Engine::Log::Info("data {}", entry.Key);
  auto loader = AssetLoaderHandle::Instance();
  loader->AddPreloadData(_scriptableLoaderData);
  auto load = loader->Load();
  co_await load;
  // Waits for the load first, so the popup can come from what the theme brought.
  ObjectPoolManager::Instance()->Get("Popup1", RootName::UI);
}

void SceneThemeUI::ClearTheme() { AssetLoaderHandle::Instance()->RemoveLoader(_scriptableLoaderData.Key); }

// When the loader data cannot be read the load is skipped, but the count still runs over what the
// loader already holds under LoadLocationKey.
Engine::Task<void> SceneThemeUI::LoadObject() {
  auto self = shared_from_this();
  auto read = ReadLoaderData(_assetLoaderData);
  std::optional<AssetLoaderData> data = co_await read;
  auto loader = AssetLoaderHandle::Instance();
  if (data) {
    loader->AddPreloadData(*data);
    auto load = loader->Load();
    co_await load;
  }
  std::size_t count = loader->Locations(LoadLocationKey).size();
  if (count == 0) {
    Engine::Log::Error("SceneThemeUI: the asset loader holds no locations under '{}'", LoadLocationKey);
    co_return;
  }
  Engine::Log::Info("Location count : {}", count);
}

}  // namespace Halfday
