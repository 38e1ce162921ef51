#pragma once
// The content catalog: every asset by key, with its labels, type and location. Locations are
// files under assets/ or entries of remote bundles (zip archives on a content server, cached
// in the data folder and checked by size and SHA-256 before use).
//
//   {"entries": [{"key": "UIMainMenu", "type": "template", "path": "templates/UIMainMenu.json",
//                 "labels": ["MainMenu"], "bundle": "menus"}],
//    "bundles": [{"name": "menus", "url": "http://host/menus.zip", "size": 1234, "sha256": "..."}]}
//
// Types: "template", "data", "scene", "binary". Without "bundle" the path is relative to the
// assets folder; with one, it is the entry's name inside the bundle. Paths must stay inside.
#include "engine/content/Asset.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Content {

struct ResourceLocation {
  std::string PrimaryKey;
  AssetType Type = AssetType::Data;
  std::string Path;
  std::string Bundle;  // empty: inside the assets folder
  std::vector<std::string> Labels;
  friend bool operator==(const ResourceLocation&, const ResourceLocation&) = default;
};

struct BundleInfo {
  std::string Name;
  std::string Url;
  long long Size = 0;
  std::string Sha256;  // lower-case hex
};

class Catalog {
 public:
  // Throws ContentException naming the file and the element ("entries[2].path: expected a
  // string") or what is wrong with it.
  static Catalog Parse(const nlohmann::json& document, const std::string& fileName);
  // The same from the file's text.
  static Catalog FromText(std::string_view text, const std::string& fileName);

  const ResourceLocation* Find(std::string_view key) const;
  // Locations whose key or one of whose labels is in keys; union of all, in catalog order.
  std::vector<ResourceLocation> Locate(const std::vector<std::string>& keysOrLabels,
                                       std::optional<AssetType> type) const;
  // Locations that match every one of the keys or labels.
  std::vector<ResourceLocation> LocateAll(const std::vector<std::string>& keysOrLabels,
                                          std::optional<AssetType> type) const;
  const BundleInfo* FindBundle(std::string_view name) const;
  const std::vector<BundleInfo>& Bundles() const { return _bundles; }
  const std::vector<ResourceLocation>& Entries() const { return _entries; }

 private:
  static Catalog ParseChecked(const nlohmann::json& document, const std::string& fileName);
  std::vector<ResourceLocation> _entries;
  std::map<std::string, std::size_t, std::less<>> _byKey;
  std::vector<BundleInfo> _bundles;
};

std::optional<AssetType> AssetTypeFromName(std::string_view name);

}  // namespace Engine::Content
