#pragma once
// Where play stands: the game state, the UI states holding play (the first added pauses, the
// last removed resumes) and the pause flag; every change is published on GamePlayEvents.
#include "core/keys/Enums.h"
#include "core/singletons/MonoInstance.h"
#include "engine/dialogue/LuaValue.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"

#include <memory>
#include <string>
#include <utility>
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

// The gameplay scene's manager: the game state, the day and night half of the story, the
// character picks and the game start.
class GamePlayManager : public MonoInstance<GamePlayManager> {
  HALFDAY_COMPONENT(GamePlayManager, "Halfday::GamePlayManager")

 public:
  static void DescribeFields(Engine::FieldList<GamePlayManager>& f) {
    f.Add("ActorDictionary", &GamePlayManager::ActorDictionary);
  }

  // The pick of a character: its node clip for the half, the story values, the slot, the
  // stacks and a save happen before the call returns; after the conversation's assets are
  // loaded, OnMusicStop and the Clip write start the scene. A failed step logs the actor, the
  // step and the loader data, writes no Clip and opens the map again; a pick whose manager was
  // disabled meanwhile writes nothing. The task ends when the pick does.
  Engine::Task<void> SelectActor(std::string actorName);
  void ChangeVariableClip(const std::string& nodeClip);

  // Night to day adds a day; either way the half flips and the current slot is saved.
  static void SwapDay();
  static void IncreaseDayCount();
  // Swaps only when the half chosen for next (TempIsDay) differs from the current one.
  static void SetIsDayFromTempIsDay();
  static void SetDay(bool isDay);
  static void UpdateGameState(GameStateEnum state);
  static void GamePaused();

  // The current actor, its node clip of the current half, and its conversation of the current
  // half. Teyra's last case is a night scene whatever the half: looking her conversation up
  // then turns the half to night.
  static std::string GetCurrentActor();
  static std::string GetCurrentClip();
  static std::string GetCurrentConversation();

  void SetActorField(const std::string& actor, const std::string& field, const Engine::LuaValue& value);
  // The name listed for the id; empty text (logged) when there is none.
  std::string GetActorName(int actorId) const;

  // The game state on the manager's object (added there when missing).
  Engine::Ref<Halfday::GameState> GameState;
  // Actor id to actor name, from the scene data.
  std::vector<std::pair<int, std::string>> ActorDictionary;

 protected:
  void Init() override;
  void OnEnable() override;
  void Update() override { SyncConversationPause(); }
  void OnDisable() override;

 private:
  // The response timer stands still while play is paused; kept each frame so a dialogue
  // system opened during a pause is held too.
  void SyncConversationPause();
  void OnGameStart();

  Engine::DisposableList _disposables;
  // Cleared at each disable: a pick waiting for its assets then writes nothing.
  std::shared_ptr<bool> _enabled = std::make_shared<bool>(false);
};

}  // namespace Halfday
