/*
 * Reads the catalog JSON into lists of bundles and entries plus an index by key, then answers
 * lookups on them. FromText parses the text and hands it to Parse, which checks the outline and
 * leaves the elements to ParseChecked; read errors become ContentException on the way out. The
 * first bad element rejects the whole document, so no half-filled catalog is returned. Find and
 * FindBundle return pointers into the catalog's own lists, which end when it is destroyed or
 * replaced, while Locate and LocateAll return copies.
 */
#include "engine/content/Catalog.h"

#include "engine/content/Operation.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/SceneData.h"

#include <algorithm>
#include <limits>

namespace Engine::Content {

std::optional<AssetType> AssetTypeFromName(std::string_view name) {
  if (name == "template") return AssetType::Template;
  if (name == "data") return AssetType::Data;
  if (name == "scene") return AssetType::Scene;
  if (name == "binary") return AssetType::Binary;
  return std::nullopt;
}

namespace {

// Catalog paths are joined to a folder later; they must stay inside it.
bool IsContainedRelativePath(const std::string& path) {
  // The resolved path is dropped; only whether it stays inside counts. A leading slash is refused
  // separately because joining a folder with an absolute path yields the absolute path alone.
  return Files::ResolveInside("/content", path).has_value() && path.front() != '/';
}

// An optional field that is absent reads as an empty string; where is the prefix that tells the
// reader which element an error is about.
std::string Text(const Json::Cursor& c, const char* field, const std::string& where, bool required = true) {
  if (!c.Has(field)) {
    if (required) throw ContentException(where + ": \"" + field + "\" is missing");
    return {};
  }
  return c.String(field);
}

bool IsHex64(const std::string& s) {
  // SHA-256 has 256 bits, 64 digits of 4 bits each. Upper case is refused because the install step
  // compares the hash as text.
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

Catalog Catalog::Parse(const nlohmann::json& document, const std::string& fileName) {
  if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array())
    throw ContentException(fileName + ": the catalog needs an \"entries\" list");
  try {
    return Json::Checked([&] { return ParseChecked(document, fileName); });
  } catch (const Json::ReadError& e) {
    throw ContentException(fileName + ": " + e.what());
  }
}

Catalog Catalog::FromText(std::string_view text, const std::string& fileName) {
  nlohmann::json document;
  try {
    document = Json::Parse(text, fileName);
  } catch (const Json::ReadError& e) {
    throw ContentException(e.what());
  }
  return Parse(document, fileName);
}

Catalog Catalog::ParseChecked(const nlohmann::json& document, const std::string& fileName) {
  Catalog catalog;
  Json::Cursor root(document);
  // Bundles are read before the entries, since each entry's bundle name is checked against this
  // list. The list itself may be absent.
  if (auto bundles = root.Find("bundles")) {
    for (auto b : bundles->Elements()) {
      std::string where = fileName + ": bundle";
      b.ExpectObject();
      BundleInfo info;
      // The name is read first so that later messages can carry it, as in "catalog.json: bundle
      // 'menus': ...".
      info.Name = Text(b, "name", where);
      where += " '" + info.Name + "'";
      info.Url = Text(b, "url", where);
      if (!info.Url.starts_with("http://") && !info.Url.starts_with("https://"))
        throw ContentException(where + ": only http and https addresses are allowed");
      if (!b.Has("size")) throw ContentException(where + ": \"size\" must be a byte count");
      info.Size = b.Member("size").AsInt<long long>(0, std::numeric_limits<long long>::max());
      info.Sha256 = Text(b, "sha256", where);
      if (!IsHex64(info.Sha256)) throw ContentException(where + ": \"sha256\" must be 64 lower-case hex digits");
      // Checked before the push_back, or the bundle would find itself.
      if (catalog.FindBundle(info.Name)) throw ContentException(where + " is listed twice");
      catalog._bundles.push_back(std::move(info));
    }
  }
  Json::Cursor entries = root.Member("entries");
  for (auto e : entries.Elements()) {
    std::string where = fileName + ": entry";
    e.ExpectObject();
    ResourceLocation loc;
    loc.PrimaryKey = Text(e, "key", where);
    where += " '" + loc.PrimaryKey + "'";
    auto type = AssetTypeFromName(Text(e, "type", where));
    if (!type) throw ContentException(where + ": unknown type");
    loc.Type = *type;
    loc.Path = Text(e, "path", where);
    if (!IsContainedRelativePath(loc.Path)) throw ContentException(where + ": the path '" + loc.Path + "' leaves its folder");
    loc.Bundle = Text(e, "bundle", where, false);
    // An empty name stands for the assets folder and needs no bundle.
    if (!loc.Bundle.empty() && !catalog.FindBundle(loc.Bundle))
      throw ContentException(where + ": unknown bundle '" + loc.Bundle + "'");
    if (auto labels = e.Find("labels"))
      for (auto l : labels->Elements()) loc.Labels.push_back(l.AsString());
    if (catalog._byKey.contains(loc.PrimaryKey)) throw ContentException(where + " is listed twice");
    // size() is the position the entry is about to take, 0 for the first, so this must precede the
    // push_back. Positions stay right when the vector grows, where pointers would not.
    catalog._byKey.emplace(loc.PrimaryKey, catalog._entries.size());
    catalog._entries.push_back(std::move(loc));
  }
  return catalog;
}

const ResourceLocation* Catalog::Find(std::string_view key) const {
  auto it = _byKey.find(key);
  return it == _byKey.end() ? nullptr : &_entries[it->second];
}

const BundleInfo* Catalog::FindBundle(std::string_view name) const {
  for (auto& b : _bundles)
    if (b.Name == name) return &b;
  return nullptr;
}

namespace {
// Keys and labels are matched alike, so one word can pick an entry by its key and others by their
// label.
bool Matches(const ResourceLocation& loc, const std::string& keyOrLabel) {
  return loc.PrimaryKey == keyOrLabel || std::find(loc.Labels.begin(), loc.Labels.end(), keyOrLabel) != loc.Labels.end();
}
}  // namespace

std::vector<ResourceLocation> Catalog::Locate(const std::vector<std::string>& keysOrLabels,
                                              std::optional<AssetType> type) const {
  std::vector<ResourceLocation> out;
  for (auto& loc : _entries) {
    if (type && loc.Type != *type) continue;
    // An entry that matches several of the words is still listed once.
    if (std::any_of(keysOrLabels.begin(), keysOrLabels.end(), [&](auto& k) { return Matches(loc, k); }))
      out.push_back(loc);
  }
  return out;
}

std::vector<ResourceLocation> Catalog::LocateAll(const std::vector<std::string>& keysOrLabels,
                                                 std::optional<AssetType> type) const {
  std::vector<ResourceLocation> out;
  for (auto& loc : _entries) {
    if (type && loc.Type != *type) continue;
    // all_of is true for an empty list, which would select the whole catalog. With {"MainMenu",
    // "HUD"}, an entry labelled only "MainMenu" is left out here but returned by Locate.
    if (!keysOrLabels.empty() &&
        std::all_of(keysOrLabels.begin(), keysOrLabels.end(), [&](auto& k) { return Matches(loc, k); }))
      out.push_back(loc);
  }
  return out;
}

}  // namespace Engine::Content
