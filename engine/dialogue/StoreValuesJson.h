#pragma once
// Reading store values from JSON, shared by the database's fields and initial values and by
// save data: a value's JSON type is its Lua type (flag, integer, float or text); anything else,
// null included, is refused by its element path.
#include "engine/dialogue/StoreValues.h"
#include "engine/kernel/JsonRead.h"

namespace Engine {

LuaValue ReadStoreValue(const Json::Cursor& value);
// An object of values by name.
FieldMap ReadStoreFields(const Json::Cursor& object);

}  // namespace Engine
