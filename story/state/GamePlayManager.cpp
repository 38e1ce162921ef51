#include "story/state/GameState.h"

#include "engine/kernel/Log.h"
#include "story/state/GameSave.h"
#include "story/state/StoryStore.h"

#include <cstdint>

namespace Halfday {

void GamePlayManager::SwapDay() {
  bool isDay = StoryStore::Variable("IsDay").AsBool();
  if (!isDay) IncreaseDayCount();
  SetDay(!isDay);
  GameSave::Instance()->Save();
  Engine::Log::Info("Swap is day {}", !isDay);
}

void GamePlayManager::IncreaseDayCount() {
  StoryStore::SetVariable("DayCount", static_cast<std::int64_t>(StoryStore::Variable("DayCount").AsInt()) + 1);
}

void GamePlayManager::SetIsDayFromTempIsDay() {
  bool next = StoryStore::Variable("TempIsDay").AsBool();
  bool current = StoryStore::Variable("IsDay").AsBool();
  if (next != current) SwapDay();
  Engine::Log::Info("TempIsDay {} IsDay {}", next, StoryStore::Variable("IsDay").AsBool());
}

void GamePlayManager::SetDay(bool isDay) { StoryStore::SetVariable("IsDay", isDay); }

std::string GamePlayManager::GetCurrentActor() {
  std::string actor = StoryStore::Variable("CurrentActor").AsText();
  Engine::Log::Info("GetCurrentActor {}", actor);
  return actor;
}

std::string GamePlayManager::GetCurrentClip() {
  std::string actor = StoryStore::Variable("CurrentActor").AsText();
  bool isDay = StoryStore::Variable("IsDay").AsBool();
  std::string clip = StoryStore::ActorField(actor, isDay ? "DayNode" : "NightNode").AsText();
  Engine::Log::Info("CurrentClip {}", clip);
  return clip;
}

std::string GamePlayManager::GetCurrentConversation() {
  std::string actor = StoryStore::Variable("CurrentActor").AsText();
  Engine::Log::Info("GetCurrentConversation {}", actor);
  if (actor == "Teyra" && StoryStore::ActorField(actor, "NightNode").AsText() == "Teyra_Case1_N3_S1") SetDay(false);
  bool isDay = StoryStore::Variable("IsDay").AsBool();
  std::string conversation = StoryStore::ActorField(actor, isDay ? "DayConversation" : "NightConversation").AsText();
  Engine::Log::Info("{} IsDay {} conversation {}", actor, isDay, conversation);
  return conversation;
}

}  // namespace Halfday
