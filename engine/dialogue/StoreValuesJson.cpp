/*
 * Turns a JSON scalar into the LuaValue of the matching type, and an object into a FieldMap by
 * doing so for each member.
 */
#include "engine/dialogue/StoreValuesJson.h"

namespace Engine {

LuaValue ReadStoreValue(const Json::Cursor& value) {
  switch (value.Value().type()) {
    case nlohmann::json::value_t::boolean:
      return LuaValue(value.AsBool());
    // The parser tags 5 as unsigned and -5 as signed, so both cases are needed to accept all
    // integers.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return LuaValue(value.AsInt<std::int64_t>());
    case nlohmann::json::value_t::number_float:
      return LuaValue(value.AsFloat());
    case nlohmann::json::value_t::string:
      return LuaValue(value.AsString());
    default:
      value.Fail("expected a flag, integer, float or text");
  }
}

FieldMap ReadStoreFields(const Json::Cursor& object) {
  FieldMap fields;
  for (auto [name, value] : object.Members()) fields.emplace(name, ReadStoreValue(value));
  return fields;
}

}  // namespace Engine
