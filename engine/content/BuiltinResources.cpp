/*
 * Turns the files of one folder into named, cached assets. The constructor walks the folder once
 * and records each file under its relative path without the extension, so a file added later is
 * not found. Load asks the cache, then that index, and builds a template, data or binary asset
 * from the file; LoadAsync and InstantiateAsync wait a frame and then go through Load.
 * Constructing an instance makes it the one Current returns.
 */
#include "engine/content/BuiltinResources.h"

#include "engine/content/Operation.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

namespace Engine::Content {

namespace {
BuiltinResources* g_current = nullptr;
}

BuiltinResources::BuiltinResources(std::filesystem::path folder)
    : _folder(folder.empty() ? Runtime::Current().App().AssetsPath() / "resources" : std::move(folder)) {
  std::error_code ec;
  if (std::filesystem::is_directory(_folder, ec)) {
    // Directory symlinks are not followed: the index holds only what lies inside the folder.
    for (auto it = std::filesystem::recursive_directory_iterator(_folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file() || it->is_symlink()) continue;
      auto relative = std::filesystem::relative(it->path(), _folder, ec);
      if (ec) break;
      std::string key = (relative.parent_path() / relative.stem()).generic_string();
      // "ui/menu.json" and "ui/menu.png" both give the key "ui/menu". emplace leaves the first in
      // place, and which comes first depends on the order the directory is walked in.
      if (!_index.emplace(key, it->path()).second)
        Log::Warning("Resource '{}' exists twice; keeping {}", key, _index[key].string());
    }
  }
  if (ec) Log::Error("Cannot index the resources in {}: {}", _folder.string(), ec.message());
  g_current = this;
}

BuiltinResources::~BuiltinResources() {
  // A newer instance may have taken over, and it must stay current when an older one goes.
  if (g_current == this) g_current = nullptr;
}

BuiltinResources& BuiltinResources::Current() {
  if (!g_current) {
    Log::Error("No built-in resources are available");
    std::abort();
  }
  return *g_current;
}

bool BuiltinResources::HasCurrent() { return g_current != nullptr; }

Ref<Asset> BuiltinResources::Load(const std::string& name) {
  if (auto it = _cache.find(name); it != _cache.end()) return it->second;
  auto entry = _index.find(name);
  if (entry == _index.end()) {
    Log::Error("Resource '{}' not found", name);
    return nullptr;
  }
  const auto& file = entry->second;
  // Only the last part becomes the asset's name: "ui/menu" is named "menu", while the cache keeps
  // the full key.
  std::string assetName = std::filesystem::path(name).filename().string();
  Ref<Asset> asset;
  if (file.extension() != ".json") {
    asset = std::make_shared<BinaryAsset>(assetName, file);
  } else {
    try {
      auto document = SceneData::ReadFile(file);
      // An "objects" member is what makes a document a template; other JSON becomes a data asset.
      if (document.is_object() && document.contains("objects")) {
        auto root = SceneData::BuildTemplate(document, file.string());
        root->SetName(assetName);
        asset = std::make_shared<TemplateAsset>(assetName, root);
      } else {
        asset = std::make_shared<DataAsset>(assetName, std::move(document));
      }
    } catch (const SceneDataError& e) {
      Log::Error("Resource '{}' refused: {}", name, e.what());
      return nullptr;
    }
  }
  // Reached only on success, so a refused file is read again at the next Load.
  _cache.emplace(name, asset);
  return asset;
}

Task<Ref<Asset>> BuiltinResources::LoadAsync(std::string name) {
  co_await NextFrame();
  co_return Load(name);
}

Task<Ref<GameObject>> BuiltinResources::InstantiateAsync(std::string name) {
  auto asset = co_await LoadAsync(name);
  auto templ = std::dynamic_pointer_cast<TemplateAsset>(asset);
  if (!templ) throw ContentException("the resource '" + name + "' is missing or not a template");
  co_return Engine::Instantiate(templ->Root());
}

void BuiltinResources::Unload(const std::string& name) {
  if (auto it = _cache.find(name); it != _cache.end()) _cache.erase(it);
}

int BuiltinResources::UnloadUnusedAssets() {
  int dropped = 0;
  for (auto it = _cache.begin(); it != _cache.end();) {
    // A count of one means the cache holds the last reference.
    if (it->second.use_count() == 1) {
      it = _cache.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

}  // namespace Engine::Content
