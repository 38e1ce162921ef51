/*
 * Links the dialogue system's Lua variables to the game's events and story rules. Enabling starts
 * a session, listens for game start and language at once, and lets Bind wait for content and
 * localization before the remaining subscriptions. The variable watchers are added once both the
 * binding and a game start have happened, in either order. A changed Clip then goes through
 * SelectTimeline, which stops conversations and publishes the clip, while EndDialogue runs the
 * scene's end up to the result screen. Disabling ends the session and removes subscriptions and
 * watchers.
 */
#include "story/flow/GameDialog.h"

#include "core/events/GamePlayEvents.h"
#include "core/events/LanguageEvents.h"
#include "core/events/SoundEvents.h"
#include "core/keys/Enums.h"
#include "engine/content/ContentSystem.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/localization/Localization.h"
#include "story/flow/StoryRules.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"
#include "story/state/StoryStore.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Halfday {

namespace {

constexpr const char* kClip = "Variable['Clip']";
constexpr const char* kCheckpoint = "Variable['Checkpoint']";
constexpr const char* kGhostKilled = "Variable['GhostKilled']";
constexpr const char* kDayCount = "Variable['DayCount']";
// RemoveObservers walks this list, so each expression AddObservers watches has to be in it; one
// left out would stay registered after disabling.
constexpr const char* kWatched[] = {kClip, kCheckpoint, kGhostKilled, kDayCount};

// Gives each GameDialog its own watcher owner name, so one removing its watchers leaves another's
// in place.
int g_nextWatcherOwner = 0;

bool SameLetters(std::string_view a, std::string_view b) {
  // The four-iterator form makes texts of different length unequal instead of reading past the
  // shorter one. The casts keep tolower defined for negative chars.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// The result screen has opened; the day ends 2 s later. Holds nothing of the scene.
Engine::Task<void> EndTheDayLater() {
  auto wait = Engine::Delay(2.0);
  co_await wait;
  GamePlayEvents::OnEndOfDay().OnNext(Engine::Unit{});
}

// The end of a scene up to the result screen, then the day's end 2 s later.
void EndTheScene() {
  try {
    // When the rules hold the scene back, nothing is saved or stopped and no end of day is
    // scheduled.
    if (StoryRules::ApplySceneEndRules(*DialogueVariableManager::Instance()) == StoryRules::SceneEnd::HeldBack) return;
    Engine::Log::Info("calculate result ");
    GamePlayManager::SetIsDayFromTempIsDay();
    GameSave::Instance()->SetSlotAndSave(StoryStore::Variable("SaveSlot").AsInt());
    GamePlayEvents::OnStopVideo().OnNext(Engine::Unit{});
    SoundEvents::OnMusicStop().OnNext(Engine::Unit{});
    if (auto* ds = Engine::DialogueManager::Instance()) ds->StopAllConversations();
    GamePlayEvents::OnOpenGameResult().OnNext(Engine::Unit{});
  } catch (const std::exception& e) {
    // Steps done before the exception stay done, but the day's end is not scheduled, since the
    // result screen may not have opened.
    Engine::Log::Error("EndDialogue: the end of the scene stopped: {}", e.what());
    return;
  }
  EndTheDayLater().Forget();
}

}  // namespace

Engine::Subject<std::string>& GameDialog::OnSelectTimeline() {
  // Made on first use and shared by all GameDialog objects, so a subscriber needs no instance and
  // does not depend on static initialization order.
  static Engine::Subject<std::string> stream{"GameDialog.OnSelectTimeline"};
  return stream;
}

void GameDialog::OnEnable() {
  // Named once and kept over later enables, so removal still matches the watchers added earlier.
  if (_watcherOwner.empty()) _watcherOwner = "GameDialog#" + std::to_string(++g_nextWatcherOwner);
  // A fresh session for each enable. If the component is disabled and enabled again within Bind's
  // 0.5 s wait, the old Bind finds its own session dead and quits, and only the new one
  // subscribes.
  _session = std::make_shared<Session>();
  // Made at once: the hub keeps no game start for a subscription made after the binding's waits.
  _disposables.Add(GamePlayEvents::OnGameStart().Subscribe([this](Engine::Unit) {
    _session->GameStarted = true;
    // Before the binding is done the start is only noted; Subscribe adds the watchers then.
    if (_session->Bound) AddObservers();
  }));
  _disposables.Add(LanguageEvents::OnSelectedLanguage().Subscribe([this](LanguageEnum language) {
    for (const auto& member : EnumInfo<LanguageEnum>::Members)
      if (member.Value == language) return SwitchLanguage(std::string(member.Name));
    // A value with no member goes on as its number, so that SwitchLanguage's warning can name it.
    SwitchLanguage(std::to_string(static_cast<int>(language)));
  }));
  Bind(std::static_pointer_cast<GameDialog>(shared_from_this()), _session).Forget();
}

void GameDialog::OnDisable() {
  // Forgotten so that the same clip is selected again after the next enable instead of being
  // dropped as a repeat.
  _currentClip.clear();
  // Tells a Bind still waiting to stop; its wait conditions test this flag too, so it does not
  // wait on for systems that may never be ready.
  _session->Live = false;
  _disposables.Clear();
  RemoveObservers();
}

// Holds the component weakly and the session strongly: the waits do not keep a removed GameDialog
// alive, yet can still read whether it is live.
Engine::Task<void> GameDialog::Bind(std::weak_ptr<GameDialog> self, std::shared_ptr<Session> session) {
  auto settle = Engine::Delay(0.5);
  co_await settle;
  auto content = Engine::WaitUntil([session] {
    return !session->Live ||
           (Engine::Content::ContentSystem::HasCurrent() && Engine::Content::ContentSystem::Current().IsInitialized());
  });
  co_await content;
  auto localization = Engine::WaitUntil(
      [session] { return !session->Live || Engine::Localization::LocalizationSystem::Current().IsInitialized(); });
  co_await localization;
  // Locked only after the last wait; the strong reference then keeps the component alive through
  // Subscribe.
  auto dialog = self.lock();
  if (!session->Live || !dialog) co_return;
  dialog->Subscribe();
}

void GameDialog::Subscribe() {
  Engine::Log::Info("AddEventListers Gamedialog");
  _disposables.Add(GamePlayEvents::OnLoadActorPlayableComplete().Subscribe(
      [this](Engine::Unit) { SelectTimeline(GamePlayManager::GetCurrentClip()); }));
  _disposables.Add(GamePlayEvents::OnPlayAgain().Subscribe([this](Engine::Unit) { CloseDialogue(); }));
  _session->Bound = true;
  // Covers a game start that came during the waits.
  if (_session->GameStarted) AddObservers();
}

void GameDialog::AddObservers() {
  auto* ds = Engine::DialogueManager::Instance();
  if (!ds) {
    Engine::Log::Warning("GameDialog: no dialogue system to watch");
    return;
  }
  Engine::Log::Info("add luaObserver");
  // A later game start replaces the watchers rather than doubling them.
  RemoveObservers();
  auto& watchers = ds->Watchers();
  // This watcher captures the bare component pointer, so it must be gone before the component is;
  // OnDisable sees to that. The other three capture nothing.
  watchers.Add(kClip, [this](const Engine::LuaValue& v) { SelectTimeline(v.AsText()); }, _watcherOwner);
  watchers.Add(kCheckpoint, [](const Engine::LuaValue& v) { GamePlayEvents::OnClipUpdated().OnNext(v.AsText()); },
               _watcherOwner);
  watchers.Add(kGhostKilled,
               [](const Engine::LuaValue& v) { StoryRules::OnGhostKilled(*DialogueVariableManager::Instance(), v.AsInt()); },
               _watcherOwner);
  watchers.Add(kDayCount,
               [](const Engine::LuaValue& v) { StoryRules::OnDayCountUpdate(*DialogueVariableManager::Instance(), v.AsInt()); },
               _watcherOwner);
}

void GameDialog::RemoveObservers() {
  auto* ds = Engine::DialogueManager::Instance();
  if (!ds) return;
  for (const char* expression : kWatched) ds->Watchers().Remove(expression, _watcherOwner);
}

void GameDialog::OpenDialogue() {
  std::string actor = StoryStore::Variable("CurrentActor").AsText();
  Engine::Log::Info("OpenDialogue {} DayNode {} NightNode {}", actor, StoryStore::ActorField(actor, "DayNode").AsText(),
                    StoryStore::ActorField(actor, "NightNode").AsText());
  auto* ds = Engine::DialogueManager::Instance();
  if (!ds) {
    Engine::Log::Warning("Dialoguemanager is null");
    return;
  }
  // Raised before the conversation starts. UIVideoPlayerController takes the same event as its
  // skip flag, so a skip is ignored from here on.
  GamePlayEvents::OnHideLock().OnNext(true);
  ds->StartConversation(GamePlayManager::GetCurrentConversation());
}

void GameDialog::CloseDialogue() {
  if (auto* ds = Engine::DialogueManager::Instance()) ds->StopAllConversations();
}

void GameDialog::EndDialogue() {
  if (!Engine::DialogueManager::HasInstance()) return;
  EndTheScene();
}

void GameDialog::SendMessage() { GamePlayEvents::OnVideoSendChatMessage().OnNext(Engine::Unit{}); }
void GameDialog::GameEnd(const std::string& stringReference) { GamePlayEvents::OnGameEnd().OnNext(stringReference); }
void GameDialog::GameOver(const std::string& stringReference) { GamePlayEvents::OnGameOver().OnNext(stringReference); }

void GameDialog::SelectTimeline(const std::string& clipName) {
  Engine::Log::Info("SelectTimeline {} _currentClip {}", clipName, _currentClip);
  // Stops repeats: with "B" current, another "B" ends here. An empty name is also a repeat while
  // no clip is selected.
  if (_currentClip == clipName) return;
  // The argument serves only for the check above; what is stored and published is the current clip
  // from GamePlayManager. It is stored before the events go out, so a handler that leads back here
  // with the same clip returns at once.
  _currentClip = GamePlayManager::GetCurrentClip();
  std::string actor = StoryStore::Variable("CurrentActor").AsText();
  Engine::Log::Info("{} Relationship {} TempRelationship {}", actor, StoryStore::ActorField(actor, "Relationship").AsInt(),
                    StoryStore::ActorField(actor, "TempRelationship").AsInt());
  GamePlayEvents::OnClipUpdated().OnNext(_currentClip);
  if (auto* ds = Engine::DialogueManager::Instance()) ds->StopAllConversations();
  OnSelectTimeline().OnNext(_currentClip);
}

void GameDialog::SwitchLanguage(const std::string& language) {
  for (const auto& member : EnumInfo<LanguageEnum>::Members) {
    // Matches a member's name or its description in any letter case, but the dialogue system is
    // given the description. Without a dialogue system a match ends quietly, with no warning.
    if (!SameLetters(language, member.Name) && !SameLetters(language, member.Description)) continue;
    if (auto* ds = Engine::DialogueManager::Instance()) ds->SetLanguage(member.Description);
    return;
  }
  Engine::Log::Warning("SwitchLanguage: '{}' is no language of the game", language);
}

}  // namespace Halfday
