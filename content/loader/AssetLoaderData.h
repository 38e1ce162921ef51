#pragma once
// Loader data: a loader key and the content labels to load for it, read from the built-in
// resources. The fields of LabelToPoolData other than Key are carried but not read. A member
// of the wrong type or a Type other than 0 or 1 refuses the data, naming the element.
#include "engine/content/Asset.h"

#include <optional>
#include <string>
#include <vector>

namespace Halfday {

struct LabelToPoolData {
  enum class ObjectType { GameObject = 0, Object = 1 };
  std::string Key;
  bool AddToPool = false;
  ObjectType Type = ObjectType::GameObject;
};

struct AssetLoaderData {
  std::string Name;  // the data asset's name: its identity in the preload list
  std::string Key;
  std::vector<LabelToPoolData> LabelToPoolDatas;

  // The engine's text form of the data object.
  std::string ToString() const { return Name + " (AssetLoaderData)"; }

  // Reads a data asset; nullopt with the reason in error when its fields are wrong.
  static std::optional<AssetLoaderData> FromAsset(const Engine::Content::DataAsset& asset, std::string& error);
  // Reads loader data from the built-in resources by name; nullopt (logged) when missing.
  static std::optional<AssetLoaderData> LoadResource(const std::string& name);
};

}  // namespace Halfday
