/*
 * Forwards story reads and writes to the dialogue system that is live at the moment of the call.
 * Nothing is cached between calls, so the dialogue system may be destroyed or replaced without
 * leaving a stale pointer here. The accessors share Require, which does the lookup and logs when
 * it finds none.
 */
#include "story/state/StoryStore.h"

#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Log.h"

namespace Halfday::StoryStore {

namespace {
// The two texts serve only the warning, as in: write of "DayCount" ignored. Callers must still
// test the result for null.
Engine::DialogueSystem* Require(std::string_view what, std::string_view name) {
  Engine::DialogueSystem* system = Engine::DialogueManager::Instance();
  if (!system) Engine::Log::Warning("Story store: no dialogue system; {} \"{}\" ignored", what, name);
  return system;
}
}  // namespace

// Unlike the accessors, this gives null without a warning, so it suits a test for whether a system
// exists.
Engine::DialogueSystem* System() { return Engine::DialogueManager::Instance(); }

Engine::LuaValue Variable(std::string_view name) {
  auto* s = Require("read of", name);
  return s ? s->GetVariable(name) : Engine::LuaValue();
}
void SetVariable(std::string_view name, const Engine::LuaValue& value) {
  if (auto* s = Require("write of", name)) s->SetVariable(name, value);
}
Engine::LuaValue ActorField(std::string_view actor, std::string_view field) {
  auto* s = Require("read of actor", actor);
  return s ? s->GetActorField(actor, field) : Engine::LuaValue();
}
void SetActorField(std::string_view actor, std::string_view field, const Engine::LuaValue& value) {
  if (auto* s = Require("write of actor", actor)) s->SetActorField(actor, field, value);
}
Engine::LuaValue ItemField(std::string_view item, std::string_view field) {
  auto* s = Require("read of item", item);
  return s ? s->GetItemField(item, field) : Engine::LuaValue();
}
void SetItemField(std::string_view item, std::string_view field, const Engine::LuaValue& value) {
  if (auto* s = Require("write of item", item)) s->SetItemField(item, field, value);
}

}  // namespace Halfday::StoryStore
