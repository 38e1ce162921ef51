#pragma once
// The save-data text of a whole story store, compact JSON:
//   {"format":"story-lua","v":1,"Variable":{"Clip":"A",...},
//    "Actor":{"Teyra":{"Relationship":10,...},...},"Item":{"Brain":{"Amount":0},...}}
// Lua integers are JSON integers, floats JSON floats, flags booleans, texts strings; nil is
// left out. The text is data: it is parsed, validated whole, and never executed.
#include "engine/dialogue/StoreValues.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::StoreSaveData {

inline constexpr std::size_t MaxTextBytes = 4u << 20;

std::string ToText(const StoreValues& values);
// nullopt with the reason in *error when the text is not a valid save of a store.
std::optional<StoreValues> Parse(std::string_view text, std::string* error);

}  // namespace Engine::StoreSaveData
