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

}  // namespace Halfday
