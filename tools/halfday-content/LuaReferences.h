#pragma once
// The story-store names a piece of authored Lua touches: Variable['Name'], Actor['Name'].Field
// and Item['Name'].Field (quotes ' or "), in the order they appear, each with what is assigned
// to it when it is written. Text in string literals is not searched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tools::Content {

struct LuaReference {
  std::string Table;  // "Variable", "Actor" or "Item"
  std::string Name;
  std::string Field;  // empty for Variable
  bool IsWrite = false;
  // The assigned value when it is a literal: a string's contents, or the number or true/false
  // as written. nullopt for a computed value.
  std::optional<std::string> Literal;
  bool LiteralIsString = false;
};

std::vector<LuaReference> FindLuaReferences(std::string_view code);

}  // namespace Tools::Content
