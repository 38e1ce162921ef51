#pragma once
// A leaf value of the story store (nil, flag, integer, float or text) and the one table of
// conversions every reader of the store uses:
//
//   from      as text                 as int                               as bool            as float
//   nil       ""                      0                                    false              0
//   bool      "true"/"false"          1/0                                  itself             1/0
//   integer   decimal                 itself, clamped to int32             != 0               itself
//   float     shortest round-trip     truncated toward 0, clamped, NaN->0  != 0               itself
//   string    itself                  decimal integer (optional sign,      "true" in any      parsed, else 0
//                                     surrounding blanks), clamped, else 0 case, else false   (non-finite -> 0)
#include <cstdint>
#include <string>
#include <variant>

namespace Engine {

class LuaValue {
 public:
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

  LuaValue() = default;
  LuaValue(bool v) : _value(v) {}
  LuaValue(int v) : _value(static_cast<std::int64_t>(v)) {}
  LuaValue(std::int64_t v) : _value(v) {}
  LuaValue(double v) : _value(v) {}
  LuaValue(std::string v) : _value(std::move(v)) {}
  LuaValue(const char* v) : _value(std::string(v)) {}

  bool IsNil() const { return std::holds_alternative<std::monostate>(_value); }
  bool IsBool() const { return std::holds_alternative<bool>(_value); }
  bool IsInteger() const { return std::holds_alternative<std::int64_t>(_value); }
  bool IsFloat() const { return std::holds_alternative<double>(_value); }
  bool IsString() const { return std::holds_alternative<std::string>(_value); }
  const Storage& Raw() const { return _value; }

  std::string AsText() const;
  int AsInt() const;
  bool AsBool() const;
  double AsFloat() const;

  // A name for logs and the console tool: "nil", "true", 3, 2.5, "text".
  std::string Describe() const;

  // Lua's raw equality: 3 == 3.0, strings by content, nil == nil, no conversion between kinds.
  friend bool operator==(const LuaValue& a, const LuaValue& b);

 private:
  Storage _value;
};

}  // namespace Engine
