/*
 * Runs actor picks, day changes and pausing for the gameplay scene. A game start either opens the
 * day selector or picks the stored actor again; SelectActor then records the pick in the story
 * store, saves, waits for the conversation's loader data and last of all writes Clip. The current
 * actor and half live in the story store, not in members, so the static getters and the loader's
 * callback read what earlier steps wrote. Subscriptions made in OnEnable last until OnDisable,
 * which also marks running picks as stale.
 */
#include "story/state/GameState.h"

#include "content/fragments/ConversationLoaderFragment.h"
#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "devices/settings/GameSettings.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Log.h"
#include "engine/input/InputSystem.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameSave.h"
#include "story/state/StoryStore.h"

#include <cstdint>
#include <exception>

namespace Halfday {

namespace {
constexpr const char* kTeyraLastCase = "Teyra_Case1_N3_S1";

// For Teyra at this night node the night half applies even while IsDay is true; SelectActor,
// GetCurrentConversation and the loader name in the error text share this rule.
bool IsTeyraLastCase(const std::string& actor) {
  return actor == "Teyra" && StoryStore::ActorField(actor, "NightNode").AsText() == kTeyraLastCase;
}

// The loader data a pick of the current actor loads, read without the half change the
// conversation look-up makes; for the error of a failed pick.
std::string CurrentLoaderDataName() {
  std::string actor = StoryStore::Variable("CurrentActor").AsText();
  bool isDay = StoryStore::Variable("IsDay").AsBool() && !IsTeyraLastCase(actor);
  std::string conversation = StoryStore::ActorField(actor, isDay ? "DayConversation" : "NightConversation").AsText();
  return ConversationLoaderFragment::LoaderDataNameFor(conversation, GameSettings::Instance()->DeviceSetting.DeviceMode);
}
}  // namespace

void GamePlayManager::Init() {
  MonoInstance<GamePlayManager>::Init();
  GameState = Owner().GetComponent<Halfday::GameState>();
  if (!GameState) GameState = Owner().AddComponent<Halfday::GameState>();
}

void GamePlayManager::OnEnable() {
  // A new flag for each enabling. OnDisable sets the current one to false, so a pick begun earlier
  // still sees false after the manager is enabled again.
  _enabled = std::make_shared<bool>(true);
  // Ignores the event's bool and reads GameState instead, as the sync at the end of OnEnable does.
  // The handlers that capture a bare this rely on OnDisable clearing the list.
  _disposables.Add(GamePlayEvents::OnPauseGame().Subscribe([this](bool) { SyncConversationPause(); }));
  _disposables.Add(GamePlayEvents::OnEndOfDay().Subscribe([this](Engine::Unit) {
    if (GameState) GameState->CurrentGameState = GameStateEnum::End;
  }));
  _disposables.Add(GamePlayEvents::OnGameStart().Subscribe([this](Engine::Unit) { OnGameStart(); }));
  _disposables.Add(GamePlayEvents::OnClearState().Subscribe([](Engine::Unit) { Engine::Log::Info("clear state"); }));
  _disposables.Add(GamePlayEvents::OnGameEnd().Subscribe([this](const std::string&) {
    if (GameState) GameState->CurrentGameState = GameStateEnum::GameEnd;
  }));
  Engine::Log::Info("CheckDialogueInit {}", Engine::DialogueManager::HasInstance());
  SyncConversationPause();
}

void GamePlayManager::OnDisable() {
  Engine::Log::Info("GamePlayManager disabled");
  *_enabled = false;
  if (GameState) GameState->ClearActiveStates();
  // Nothing of play holds the pointer any more: the menus need it.
  if (auto* input = Engine::Input::InputSystem::Current()) {
    input->Cursor().SetVisible(true);
    input->Cursor().SetLockMode(Engine::Input::CursorLockMode::None);
  }
  _disposables.Clear();
  // Nothing would resume the runner once the manager is gone.
  if (Engine::DialogueManager::HasInstance()) Engine::DialogueManager::Instance()->Conversations().SetPaused(false);
}

void GamePlayManager::SyncConversationPause() {
  if (!Engine::DialogueManager::HasInstance()) return;
  // A missing GameState counts as not paused.
  Engine::DialogueManager::Instance()->Conversations().SetPaused(GameState && GameState->IsPaused);
}

void GamePlayManager::OnGameStart() {
  bool resume = StoryStore::Variable("IsContinueScene").AsBool();
  Engine::Log::Info("IsContinueScene {}", resume);
  if (!resume) {
    GamePlayEvents::OnOpenDaySelector().OnNext(Engine::Unit{});
    return;
  }
  Engine::Log::Info("GamePlayManager call ui debug");
  ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_SHOWALLUI_DEBUG), RootName::UI);
  SelectActor(GetCurrentActor()).Forget();
}

Engine::Task<void> GamePlayManager::SelectActor(std::string actorName) {
  // Held for the whole pick: the manager may be disabled or destroyed during the loader wait.
  auto self = std::static_pointer_cast<GamePlayManager>(shared_from_this());
  // The copy matters: reading _enabled after the wait could find the new flag of a later OnEnable.
  std::shared_ptr<bool> enabled = _enabled;
  // Names the stage in progress, for the error message in the catch block.
  const char* step = "read the actor";
  try {
    Engine::Log::Info("SelectActor {}", actorName);
    // Read before CurrentActor is overwritten below, since it becomes PreviousActor.
    std::string previous = StoryStore::Variable("CurrentActor").AsText();
    bool isDay = StoryStore::Variable("IsDay").AsBool();
    Engine::Log::Info("Node {} IsFound {} DayNode {} NightNode {} Conversation {} IsDay {} CurrentActor {}",
                      StoryStore::ActorField(actorName, "Node").AsText(),
                      StoryStore::ActorField(actorName, "IsFound").AsBool(),
                      StoryStore::ActorField(actorName, "DayNode").AsText(),
                      StoryStore::ActorField(actorName, "NightNode").AsText(),
                      StoryStore::ActorField(actorName, "Conversation").AsText(), isDay, previous);

    step = "choose the node clip";
    // Decides the clip and the stacks. The stored IsDay stays untouched here;
    // GetCurrentConversation makes the same choice for the conversation and writes IsDay false in
    // Teyra's last case.
    bool day = isDay && !IsTeyraLastCase(actorName);
    std::string nodeClip = StoryStore::ActorField(actorName, day ? "DayNode" : "NightNode").AsText();
    Engine::Log::Info("node Clip {}", nodeClip);

    step = "record the actor";
    auto variables = DialogueVariableManager::Instance();
    StoryStore::SetVariable("PreviousActor", previous);
    // Has to precede the load: GetCurrentConversation, handed to the loader, finds the
    // conversation through CurrentActor.
    StoryStore::SetVariable("CurrentActor", actorName);
    variables->SetContinueScene(true);

    step = "save into the node clip's slot";
    variables->SetSaveSlotFormNodeClip(nodeClip);

    step = "mark the stacks";
    // Clears the marks of the half not being played, then sets this actor's own. A day pick zeroes
    // the NightStack fields and sets the actor's DayStack to 1.
    variables->ClearDayStack(!day);
    variables->AddDayStack(actorName, day);
    variables->AddSelectedStack();

    step = "save";
    // The slot save above ran before the stacks were marked, so a further save is needed to
    // include them.
    GameSave::Instance()->Save();

    step = "load the conversation";
    auto fragment = std::make_shared<ConversationLoaderFragment>(&GamePlayManager::GetCurrentConversation);
    auto load = fragment->Start();
    fragment.reset();
    co_await load;

    step = "start the scene";
    if (!*enabled) {
      Engine::Log::Warning("SelectActor {}: the gameplay manager was disabled while '{}' loaded; no Clip is written",
                           actorName, CurrentLoaderDataName());
      co_return;
    }
    SoundEvents::OnMusicStop().OnNext(Engine::Unit{});
    // Comes last, so Clip changes only once the loader data is in.
    self->ChangeVariableClip(nodeClip);
  } catch (const Engine::OperationCanceledException&) {
    throw;
  } catch (const std::exception& e) {
    // A failed pick is logged with its step, and the day selector opens so the player can choose
    // again. Store values written by finished steps are kept.
    Engine::Log::Error("SelectActor {}: the step '{}' failed (loader data '{}'): {}", actorName, step,
                       CurrentLoaderDataName(), e.what());
    GamePlayEvents::OnOpenDaySelector().OnNext(Engine::Unit{});
  }
}

void GamePlayManager::ChangeVariableClip(const std::string& nodeClip) { StoryStore::SetVariable("Clip", nodeClip); }

void GamePlayManager::SwapDay() {
  bool isDay = StoryStore::Variable("IsDay").AsBool();
  // The count rises on the change from night to day: the night of day 3 becomes IsDay true with
  // DayCount 4, while going from day 3 to its night leaves 3. Both values are written before the
  // save, so it gets a matching pair.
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
  // Goes through SwapDay rather than SetDay, so a real change also keeps the day count right and
  // saves; equal values do neither.
  if (next != current) SwapDay();
  Engine::Log::Info("TempIsDay {} IsDay {}", next, StoryStore::Variable("IsDay").AsBool());
}

void GamePlayManager::SetDay(bool isDay) { StoryStore::SetVariable("IsDay", isDay); }

void GamePlayManager::UpdateGameState(GameStateEnum state) {
  if (auto gameState = Instance()->GameState) gameState->CurrentGameState = state;
}

void GamePlayManager::GamePaused() {
  auto state = Instance()->GameState;
  if (!state) return;
  state->PauseGame();
  Engine::Log::Info("Gamepaused {} ", state->IsPaused);
}

std::string GamePlayManager::GetCurrentActor() {
  std::string actor = StoryStore::Variable("CurrentActor").AsText();
  Engine::Log::Info("currentSlot {}", GameSave::Instance()->CurrentSlotIndex());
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
  // Writes the night half to the store before the read below, so the conversation and later
  // readers of IsDay agree. SetDay neither counts a day nor saves.
  if (IsTeyraLastCase(actor)) SetDay(false);
  bool isDay = StoryStore::Variable("IsDay").AsBool();
  std::string conversation = StoryStore::ActorField(actor, isDay ? "DayConversation" : "NightConversation").AsText();
  Engine::Log::Info("{} IsDay {} conversation {}", actor, isDay, conversation);
  return conversation;
}

void GamePlayManager::SetActorField(const std::string& actor, const std::string& field, const Engine::LuaValue& value) {
  StoryStore::SetActorField(actor, field, value);
}

std::string GamePlayManager::GetActorName(int actorId) const {
  // Searches in the table's order and returns the first match; an unknown id logs an error and
  // gives an empty name.
  for (const auto& [id, name] : ActorDictionary)
    if (id == actorId) return name;
  Engine::Log::Error("Actor ID {} not found", actorId);
  return {};
}

}  // namespace Halfday
