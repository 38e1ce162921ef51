#include "engine/dialogue/StoreSaveData.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace Engine::StoreSaveData {

namespace {

using Json = nlohmann::json;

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

Json FieldsToJson(const FieldMap& fields) {
  Json out = Json::object();
  for (const auto& [name, value] : fields)
    if (!value.IsNil()) out[name] = ToJson(value);
  return out;
}

struct Invalid {
  std::string reason;
};

LuaValue LeafFromJson(const Json& j, const std::string& where) {
  switch (j.type()) {
    case Json::value_t::boolean:
      return LuaValue(j.get<bool>());
    case Json::value_t::number_integer:
      return LuaValue(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw Invalid{where + " is out of the integer range"};
      return LuaValue(static_cast<std::int64_t>(v));
    }
    case Json::value_t::number_float:
      return LuaValue(j.get<double>());
    case Json::value_t::string:
      return LuaValue(j.get<std::string>());
    default:
      throw Invalid{where + " is not a flag, number or text"};
  }
}

FieldMap FieldsFromJson(const Json& j, const std::string& where) {
  if (!j.is_object()) throw Invalid{where + " is not an object"};
  FieldMap fields;
  for (const auto& [name, value] : j.items()) fields.emplace(name, LeafFromJson(value, where + "['" + name + "']"));
  return fields;
}

std::map<std::string, FieldMap> EntriesFromJson(const Json& root, const char* table) {
  std::map<std::string, FieldMap> entries;
  auto it = root.find(table);
  if (it == root.end()) return entries;
  if (!it->is_object()) throw Invalid{std::string(table) + " is not an object"};
  for (const auto& [name, fields] : it->items())
    entries.emplace(name, FieldsFromJson(fields, std::string(table) + "['" + name + "']"));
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
    root[table == &values.Actors ? "Actor" : "Item"] = std::move(entries);
  }
  return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<StoreValues> Parse(std::string_view text, std::string* error) {
  auto fail = [&](std::string reason) -> std::optional<StoreValues> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (text.size() > MaxTextBytes) return fail(fmt::format("save data of {} bytes is over the limit", text.size()));
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) return fail("save data is not JSON");
  if (!root.is_object()) return fail("save data is not a JSON object");
  auto format = root.find("format");
  auto version = root.find("v");
  if (format == root.end() || *format != "story-lua") return fail("save data has no \"format\":\"story-lua\"");
  if (version == root.end() || !version->is_number_integer() || *version != 1)
    return fail("save data has an unknown version");
  try {
    StoreValues values;
    if (auto it = root.find("Variable"); it != root.end()) values.Variables = FieldsFromJson(*it, "Variable");
    values.Actors = EntriesFromJson(root, "Actor");
    values.Items = EntriesFromJson(root, "Item");
    return values;
  } catch (const Invalid& invalid) {
    return fail(invalid.reason);
  }
}

}  // namespace Engine::StoreSaveData
