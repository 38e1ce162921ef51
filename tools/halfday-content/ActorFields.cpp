/*
 * Keeps the table of actor fields and reads source text as the type a field's default has.
 * FindActorField searches that table by exact name, and the Default of the row it finds can serve
 * as the kind given to ParseAs or KindName.
 */
#include "tools/halfday-content/ActorFields.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace Tools::Content {

std::span<const ActorField> ActorFields() {
  // A static that is never changed, so the span and the pointers into it stay valid after the
  // call.
  static const std::vector<ActorField> kFields = {
      {"Relationship", 0},    {"TempRelationship", 0}, {"IsUnlocked", false},     {"IsFound", false},
      {"IsDate", false},      {"DayLock", false},      {"NightLock", false},      {"DayStack", 0},
      {"NightStack", 0},      {"DayNode", ""},         {"NightNode", ""},         {"DayConversation", ""},
      {"NightConversation", ""}, {"Conversation", ""}, {"Node", ""},              {"Room", ""},
      {"Ending", false},
  };
  return kFields;
}

const ActorField* FindActorField(std::string_view name) {
  auto fields = ActorFields();
  auto it = std::find_if(fields.begin(), fields.end(), [&](const ActorField& f) { return f.Name == name; });
  return it == fields.end() ? nullptr : &*it;
}

std::string_view KindName(const Engine::LuaValue& value) {
  if (value.IsBool()) return "a flag";
  if (value.IsInteger()) return "a whole number";
  if (value.IsFloat()) return "a number";
  return "text";
}

std::optional<Engine::LuaValue> ParseAs(const Engine::LuaValue& kind, std::string_view text) {
  if (kind.IsBool()) {
    if (text == "true") return Engine::LuaValue(true);
    if (text == "false") return Engine::LuaValue(false);
    return std::nullopt;
  }
  if (kind.IsInteger()) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading plus, so it is stepped over here: "+12" reads as 12.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The number must fill the text: "12a" stops before last and gives nullopt, as does empty
    // text.
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return Engine::LuaValue(value);
  }
  return Engine::LuaValue(std::string(text));
}

}  // namespace Tools::Content
