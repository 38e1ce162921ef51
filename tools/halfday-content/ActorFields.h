#pragma once
// The fields every actor carries, with their types and the values an actor starts with unless
// its source says otherwise. Scripts may write only these.
#include "engine/dialogue/LuaValue.h"

#include <optional>
#include <span>
#include <string_view>

namespace Tools::Content {

struct ActorField {
  std::string_view Name;
  Engine::LuaValue Default;  // its kind is the field's type
};

std::span<const ActorField> ActorFields();
const ActorField* FindActorField(std::string_view name);

// The item field scripts read and write.
inline constexpr std::string_view kItemAmount = "Amount";

// The kind a value's type is called in refusals: "a flag", "a whole number", "text".
std::string_view KindName(const Engine::LuaValue& value);
// A field value as a source writes it ("true", "12", "Rooftop"), read as the default's kind.
std::optional<Engine::LuaValue> ParseAs(const Engine::LuaValue& kind, std::string_view text);

}  // namespace Tools::Content
