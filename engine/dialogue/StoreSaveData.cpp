/*
 * Converts a StoreValues to JSON text and back. ToText writes the three maps as three sections;
 * Parse checks the size, then format and version, then reads the same sections through
 * ReadStoreFields. A ReadError raised on the way becomes the error message.
 */
#include "engine/dialogue/StoreSaveData.h"

#include "engine/dialogue/StoreValuesJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Engine::StoreSaveData {

namespace {

using Json = nlohmann::json;

// One overload per stored type keeps integers and floats apart: 3 is written as 3 and 3.0 as 3.0,
// so reading restores the same Lua type.
Json ToJson(const LuaValue& value) {
  struct V {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(bool v) const { return v; }
    Json operator()(std::int64_t v) const { return v; }
    Json operator()(double v) const { return v; }
    Json operator()(const std::string& v) const { return v; }
  };
  return std::visit(V{}, value.Raw());
}

// ReadStoreValue refuses null, so a single nil written out would make the whole save unreadable.
Json FieldsToJson(const FieldMap& fields) {
  Json out = Json::object();
  for (const auto& [name, value] : fields)
    if (!value.IsNil()) out[name] = ToJson(value);
  return out;
}

// A save without this table gives an empty map and no error.
std::map<std::string, FieldMap> ReadEntries(const Engine::Json::Cursor& root, std::string_view table) {
  std::map<std::string, FieldMap> entries;
  auto found = root.Find(table);
  if (!found) return entries;
  for (auto [name, fields] : found->Members()) entries.emplace(name, ReadStoreFields(fields));
  return entries;
}

}  // namespace

std::string ToText(const StoreValues& values) {
  Json root = Json::object();
  root["format"] = "story-lua";
  root["v"] = 1;
  root["Variable"] = FieldsToJson(values.Variables);
  for (const auto* table : {&values.Actors, &values.Items}) {
    Json entries = Json::object();
    for (const auto& [name, fields] : *table) entries[name] = FieldsToJson(fields);
    // The address of the map tells which of the two this pass is on.
    root[table == &values.Actors ? "Actor" : "Item"] = std::move(entries);
  }
  // Indent -1 keeps everything on one line. The replace handler substitutes U+FFFD for invalid
  // UTF-8, where the default handler would throw.
  return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<StoreValues> Parse(std::string_view text, std::string* error) {
  // Checked before any parsing: 4194304 bytes pass, one more is refused.
  if (text.size() > MaxTextBytes) {
    if (error) *error = fmt::format("save data of {} bytes is over the limit", text.size());
    return std::nullopt;
  }
  try {
    Json document = Engine::Json::Parse(text, "save data");
    return Engine::Json::Checked([&] {
      Engine::Json::Cursor root(document);
      root.ExpectObject();
      if (root.String("format") != "story-lua") root.Member("format").Fail("expected \"story-lua\"");
      if (root.Get<int>("v") != 1) root.Member("v").Fail("unknown version (expected 1)");
      StoreValues values;
      if (auto variables = root.Find("Variable")) values.Variables = ReadStoreFields(*variables);
      values.Actors = ReadEntries(root, "Actor");
      values.Items = ReadEntries(root, "Item");
      return values;
    });
  } catch (const Engine::Json::ReadError& e) {
    if (error) *error = fmt::format("save data refused: {}", e.what());
    return std::nullopt;
  }
}

}  // namespace Engine::StoreSaveData
