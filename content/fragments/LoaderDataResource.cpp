/*
 * Turns a named built-in resource into loader data, reporting both a missing asset and refused
 * content as nullopt.
 */
#include "content/fragments/LoaderDataResource.h"

#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Log.h"

namespace Halfday {

Engine::Task<std::optional<AssetLoaderData>> ReadLoaderData(std::string name) {
  std::string path = std::string(LoaderDataFolder) + name;
  auto asset = co_await Engine::Content::BuiltinResources::Current().LoadAsync(path);
  // A null asset and an asset of another type both give null here, so one check covers both.
  auto data = std::dynamic_pointer_cast<Engine::Content::DataAsset>(asset);
  if (!data) {
    Engine::Log::Error("Loader data '{}' not found in the built-in resources", name);
    co_return std::nullopt;
  }
  std::string error;
  auto loader = AssetLoaderData::FromAsset(*data, error);
  if (!loader) {
    Engine::Log::Error("Loader data '{}' refused: {}", name, error);
    co_return std::nullopt;
  }
  // Replaces the asset's own name with the requested one, which the preload list compares to spot
  // duplicates.
  loader->Name = name;
  co_return loader;
}

void UnloadLoaderData(const std::string& name) {
  Engine::Content::BuiltinResources::Current().Unload(std::string(LoaderDataFolder) + name);
}

}  // namespace Halfday
