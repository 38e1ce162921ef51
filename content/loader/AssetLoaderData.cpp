/*
 * Parses a data asset's JSON into a loader key and its list of labels. FromAsset does the parsing
 * and hands back a reason on failure; LoadResource fetches the asset by name, calls it and logs
 * that reason.
 */
#include "content/loader/AssetLoaderData.h"

#include "engine/content/BuiltinResources.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"

namespace Halfday {

std::optional<AssetLoaderData> AssetLoaderData::FromAsset(const Engine::Content::DataAsset& asset, std::string& error) {
  // Filled locally, so a ReadError halfway through returns nullopt and never a partly read result.
  AssetLoaderData data;
  data.Name = asset.Name();
  try {
    Engine::Json::Checked([&] {
      Engine::Json::Cursor root(asset.Data());
      data.Key = root.String("Key");
      if (auto labels = root.Find("LabelToPoolDatas")) {
        for (auto e : labels->Elements()) {
          LabelToPoolData label;
          label.Key = e.String("Key");
          // The field's own default is the fallback, so an absent AddToPool stays false; an absent
          // Type likewise stays GameObject.
          label.AddToPool = e.Bool("AddToPool", label.AddToPool);
          if (auto type = e.Find("Type")) label.Type = static_cast<LabelToPoolData::ObjectType>(type->AsInt<int>(0, 1));
          data.LabelToPoolDatas.push_back(std::move(label));
        }
      }
    });
  } catch (const Engine::Json::ReadError& e) {
    error = asset.Name() + ": " + e.what();
    return std::nullopt;
  }
  return data;
}

std::optional<AssetLoaderData> AssetLoaderData::LoadResource(const std::string& name) {
  // The name is passed on as the whole resource path; the "LoaderData/" folder is not put in front
  // of it here.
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
