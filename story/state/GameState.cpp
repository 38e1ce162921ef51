/*
 * Turns a list of UI states into pause and resume events. AddState and RemoveState edit
 * ActiveStates and then call PauseGame or ResumeGame, which set IsPaused before publishing it.
 * SwitchPause and direct calls to those two change the flag without touching the list.
 */
#include "story/state/GameState.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

#include <algorithm>

namespace Halfday {

namespace {
bool Listed(const std::vector<ActiveStateEnum>& states, ActiveStateEnum state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}
int Count(const std::vector<ActiveStateEnum>& states) { return static_cast<int>(states.size()); }
}  // namespace

void GameState::AddState(ActiveStateEnum state) {
  // A state is listed once, so one RemoveState undoes repeated adds. The count event below goes
  // out even for a repeat.
  if (!Listed(ActiveStates, state)) {
    ActiveStates.push_back(state);
    GamePlayEvents::OnActiveStateEnumAdd().OnNext(state);
    Engine::Log::Info("Add State {}", static_cast<int>(state));
    PauseGame();
  }
  GamePlayEvents::OnStateEnumValueChanged().OnNext(Count(ActiveStates));
}

void GameState::RemoveState(ActiveStateEnum state) {
  bool listed = Listed(ActiveStates, state);
  Engine::Log::Info("RemoveState {} {}", static_cast<int>(state), listed);
  if (listed) {
    ActiveStates.erase(std::find(ActiveStates.begin(), ActiveStates.end(), state));
    GamePlayEvents::OnActiveStateEnumRemove().OnNext(state);
    Engine::Log::Info("Remove State {}", static_cast<int>(state));
  }
  // Also reached when the state was not listed, so a removal on an empty list still resumes play.
  if (ActiveStates.empty()) {
    GamePlayEvents::OnClearState().OnNext();
    ResumeGame();
  } else {
    for (auto remaining : ActiveStates) Engine::Log::Info("state Remain {}", static_cast<int>(remaining));
  }
  GamePlayEvents::OnStateEnumValueChanged().OnNext(Count(ActiveStates));
}

void GameState::PauseGame() {
  IsPaused = true;
  GamePlayEvents::OnPauseGame().OnNext(true);
  Engine::Log::Info("pauseGame {}", IsPaused);
}

void GameState::ResumeGame() {
  IsPaused = false;
  GamePlayEvents::OnPauseGame().OnNext(false);
  Engine::Log::Info("pauseGame {}", IsPaused);
}

void GameState::SwitchPause() {
  IsPaused = !IsPaused;
  GamePlayEvents::OnPauseGame().OnNext(IsPaused);
}

void GameState::OnEnable() {
  // Watches the public field itself, so direct writes are published as well as those through
  // UpdateGameState, until OnDisable clears the subscription.
  _disposables.Add(Engine::ObserveEveryValueChanged([this] { return CurrentGameState; })
                       .Subscribe([](GameStateEnum s) { GamePlayEvents::OnGameStateChanged().OnNext(s); }));
}

}  // namespace Halfday
