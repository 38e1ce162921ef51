#pragma once
// A whole story store as plain data: variables, actor fields and item fields. The database's
// initial values and a parsed save both take this form before they reach Lua.
#include "engine/dialogue/LuaValue.h"

#include <map>
#include <string>

namespace Engine {

using FieldMap = std::map<std::string, LuaValue>;

struct StoreValues {
  FieldMap Variables;
  std::map<std::string, FieldMap> Actors;
  std::map<std::string, FieldMap> Items;
};

}  // namespace Engine
