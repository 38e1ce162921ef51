#pragma once
// The built-in resources: assets under assets/resources/, addressed by name. Names are keys of
// an index made from the folder's files (relative path without the extension), never paths, so
// a name from saved story state can only miss, not read outside the folder. Loaded assets are
// cached until unloaded; UnloadUnusedAssets drops those nothing else holds.
#include "engine/content/Asset.h"
#include "engine/kernel/Task.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Engine::Content {

class BuiltinResources {
 public:
  // folder: empty for <assets>/resources.
  explicit BuiltinResources(std::filesystem::path folder = {});
  ~BuiltinResources();
  BuiltinResources(const BuiltinResources&) = delete;
  BuiltinResources& operator=(const BuiltinResources&) = delete;

  static BuiltinResources& Current();
  static bool HasCurrent();

  // nullptr (logged) when the name is not in the index or the file is refused.
  Ref<Asset> Load(const std::string& name);
  // Completes on the next frame, as a load from storage would.
  Task<Ref<Asset>> LoadAsync(std::string name);
  // A clone of the template resource, in the active scene, on the next frame; throws
  // ContentException when the resource is missing or not a template.
  Task<Ref<GameObject>> InstantiateAsync(std::string name);
  template <typename T>
  Ref<T> Load(const std::string& name) {
    return std::dynamic_pointer_cast<T>(Load(name));
  }
  bool Contains(const std::string& name) const { return _index.contains(name); }
  void Unload(const std::string& name);
  // Returns how many cached assets were dropped.
  int UnloadUnusedAssets();

 private:
  std::filesystem::path _folder;
  std::map<std::string, std::filesystem::path, std::less<>> _index;
  std::map<std::string, Ref<Asset>, std::less<>> _cache;
};

}  // namespace Engine::Content
