#include "content/loader/AssetLoaderData.h"

#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Log.h"

namespace Halfday {

std::optional<AssetLoaderData> AssetLoaderData::FromAsset(const Engine::Content::DataAsset& asset, std::string& error) {
  const auto& j = asset.Data();
  AssetLoaderData data;
  data.Name = asset.Name();
  if (!j.is_object() || !j.contains("Key") || !j["Key"].is_string()) {
    error = asset.Name() + ": \"Key\" must be a string";
    return std::nullopt;
  }
  data.Key = j["Key"].get<std::string>();
  if (j.contains("LabelToPoolDatas")) {
    if (!j["LabelToPoolDatas"].is_array()) {
      error = asset.Name() + ": \"LabelToPoolDatas\" must be a list";
      return std::nullopt;
    }
    for (auto& e : j["LabelToPoolDatas"]) {
      if (!e.is_object() || !e.contains("Key") || !e["Key"].is_string()) {
        error = asset.Name() + ": every label needs a \"Key\" string";
        return std::nullopt;
      }
      LabelToPoolData label;
      label.Key = e["Key"].get<std::string>();
      if (e.contains("AddToPool") && e["AddToPool"].is_boolean()) label.AddToPool = e["AddToPool"].get<bool>();
      if (e.contains("Type") && e["Type"].is_number_integer() && e["Type"].get<int>() == 1)
        label.Type = LabelToPoolData::ObjectType::Object;
      data.LabelToPoolDatas.push_back(std::move(label));
    }
  }
  return data;
}

std::optional<AssetLoaderData> AssetLoaderData::LoadResource(const std::string& name) {
  auto asset = Engine::Content::BuiltinResources::Current().Load<Engine::Content::DataAsset>(name);
  if (!asset) {
    Engine::Log::Error("Loader data '{}' not found", name);
    return std::nullopt;
  }
  std::string error;
  auto data = FromAsset(*asset, error);
  if (!data) Engine::Log::Error("Loader data '{}' refused: {}", name, error);
  return data;
}

}  // namespace Halfday
