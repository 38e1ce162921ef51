#pragma once
// Assets the content system hands out. An asset's name is its identity for the game (the pools
// and the asset tables key on it): the file name without its extension.
#include "engine/kernel/Object.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace Engine::Content {

enum class AssetType { Template, Data, Scene, Binary };

class Asset {
 public:
  Asset(std::string name, AssetType type) : _name(std::move(name)), _type(type) {}
  virtual ~Asset() = default;
  const std::string& Name() const { return _name; }
  AssetType Type() const { return _type; }

 private:
  std::string _name;
  AssetType _type;
};

// A template (prefab): a hierarchy outside every scene; Instantiate clones it.
class TemplateAsset final : public Asset {
 public:
  TemplateAsset(std::string name, Ref<GameObject> root) : Asset(std::move(name), AssetType::Template), _root(std::move(root)) {}
  ~TemplateAsset() override { GameObject::DestroyImmediate(_root); }
  const Ref<GameObject>& Root() const { return _root; }

 private:
  Ref<GameObject> _root;
};

// A data asset: a JSON document that game code reads into its own records.
class DataAsset final : public Asset {
 public:
  DataAsset(std::string name, nlohmann::json data) : Asset(std::move(name), AssetType::Data), _data(std::move(data)) {}
  const nlohmann::json& Data() const { return _data; }

 private:
  nlohmann::json _data;
};

// Anything else (sprites, sounds, clips): the file the asset was read from.
class BinaryAsset final : public Asset {
 public:
  BinaryAsset(std::string name, std::filesystem::path file) : Asset(std::move(name), AssetType::Binary), _file(std::move(file)) {}
  const std::filesystem::path& File() const { return _file; }

 private:
  std::filesystem::path _file;
};

}  // namespace Engine::Content
