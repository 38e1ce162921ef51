#pragma once
// Where play stands: the game state, the UI states holding play (the first added pauses, the
// last removed resumes) and the pause flag; every change is published on GamePlayEvents.
#include "core/keys/Enums.h"
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"

#include <string>
#include <vector>

namespace Halfday {

class GameState : public Engine::Component {
  HALFDAY_COMPONENT(GameState, "Halfday::GameState")

 public:
  void AddState(ActiveStateEnum state);
  void RemoveState(ActiveStateEnum state);
  void ClearActiveStates() { ActiveStates.clear(); }
  void PauseGame();
  void ResumeGame();
  void SwitchPause();
  void UpdateGameState(GameStateEnum state) { CurrentGameState = state; }

  GameStateEnum CurrentGameState = GameStateEnum::Start;
  std::vector<ActiveStateEnum> ActiveStates;
  bool IsPaused = false;

 protected:
  void OnEnable() override;
  void OnDisable() override { _disposables.Clear(); }

 private:
  Engine::DisposableList _disposables;
};

// The gameplay scene's manager: the game state, and the day and night half of the story.
class GamePlayManager : public MonoInstance<GamePlayManager> {
  HALFDAY_COMPONENT(GamePlayManager, "Halfday::GamePlayManager")

 public:
  // Night to day adds a day; either way the half flips and the current slot is saved.
  static void SwapDay();
  static void IncreaseDayCount();
  // Swaps only when the half chosen for next (TempIsDay) differs from the current one.
  static void SetIsDayFromTempIsDay();
  static void SetDay(bool isDay);

  // The current actor, its node clip of the current half, and its conversation of the current
  // half. Teyra's last case is a night scene whatever the half: looking her conversation up
  // then turns the half to night.
  static std::string GetCurrentActor();
  static std::string GetCurrentClip();
  static std::string GetCurrentConversation();

  // The game state on the manager's object (added there when missing).
  Engine::Ref<Halfday::GameState> GameState;

 protected:
  void Init() override;
  void OnEnable() override;
  void Update() override { SyncConversationPause(); }
  void OnDisable() override;

 private:
  // The response timer stands still while play is paused; kept each frame so a dialogue
  // system opened during a pause is held too.
  void SyncConversationPause();

  Engine::DisposableList _disposables;
};

}  // namespace Halfday
