#pragma once
// The story's one way into the Lua store: every call looks up the live dialogue system. With
// none, reads give nil (empty text, 0, false) and writes are dropped, each with a warning.
#include "engine/dialogue/LuaValue.h"

#include <string_view>

namespace Engine {
class DialogueSystem;
}

namespace Halfday::StoryStore {

Engine::DialogueSystem* System();

Engine::LuaValue Variable(std::string_view name);
void SetVariable(std::string_view name, const Engine::LuaValue& value);
Engine::LuaValue ActorField(std::string_view actor, std::string_view field);
void SetActorField(std::string_view actor, std::string_view field, const Engine::LuaValue& value);
Engine::LuaValue ItemField(std::string_view item, std::string_view field);
void SetItemField(std::string_view item, std::string_view field, const Engine::LuaValue& value);

}  // namespace Halfday::StoryStore
