/*
 * Carries a scene's temporary statistics and relationships from the dialogue store into the
 * committed ones, and reports how they changed between clips. OnEnable subscribes to the events
 * that drive this: game start and clip changes work on the feedback snapshot, while the result,
 * reset and end-of-day events steer the commit through _commit. Commits read and write the store
 * itself; _gameTempData is a mirror fed by store watchers, and its relationship keys decide which
 * actors are committed. OnDisable drops the subscriptions and watchers.
 */
#include "story/state/PlayerStatusModel.h"

#include "core/events/GamePlayEvents.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Task.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameSave.h"
#include "story/state/StoryStore.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace Halfday {

namespace {

// Watchers are added and removed under this name, so both sides must use the same one.
constexpr const char* kOwner = "PlayerStatusModel";
constexpr const char* kSnapshotActors[] = {"Teyra", "Volmarin", "Mireva", "Main", "Ossic", "Daska"};
constexpr const char* kStatItems[] = {"TempBody", "TempBrain", "TempHeart", "TempSense"};
constexpr const char* kWatchedActors[] = {"Teyra", "Volmarin", "Ossic", "Main", "Mireva", "Daska"};

std::function<void(const ChoiceFeedback&)>& Popup() {
  // Created on first use and shared by all models, so the hook can be set before a model exists.
  static std::function<void(const ChoiceFeedback&)> show;
  return show;
}

int Clamp32(std::int64_t v) {
  // Callers add or subtract in 64 bits first; a sum of 2147483648 then becomes 2147483647 instead
  // of overflowing int.
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// RemoveWatchers must pass the same text that ObserverDialogue registered, so both build it with
// these two functions.
std::string ItemExpression(const char* item) { return std::string("Item['") + item + "'].Amount"; }
std::string ActorExpression(const char* actor) { return std::string("Actor['") + actor + "'].TempRelationship"; }

Engine::Task<void> EndSuppression(std::shared_ptr<ChoiceFeedbackSuppression> state, int mine, double seconds) {
  auto wait = Engine::Delay(seconds);
  co_await wait;
  // After two calls the first wait holds 1 while Generation is 2, so it changes nothing and the
  // second wait ends the suppression.
  if (state->Generation == mine) state->Active = false;
}

// The save of the reset, dropped when the dialogue system was replaced meanwhile (a fresh
// store would overwrite the slot reloaded into the new one).
Engine::Task<void> SaveLater(Engine::DialogueSystem* system, int generation) {
  auto wait = Engine::Delay(1.0);
  co_await wait;
  // A new system could sit at the old one's address, so the pointer is not enough and the
  // generation is compared too.
  if (Engine::DialogueManager::Instance() != system || GameDelegate::DialogueGeneration() != generation) {
    Engine::Log::Warning("ResetTempDataAndSave: the dialogue system changed; the delayed save is dropped");
    co_return;
  }
  GameSave::Instance()->Save();
}

}  // namespace

PlayerStatusModel::~PlayerStatusModel() {
  // The handler captures this and OnDisable leaves it registered, so a model destroyed before the
  // dialogue system starts must remove it here. Zero means none is registered.
  if (_initHandler) GameDelegate::RemoveOnDialogueInit(_initHandler);
}

void PlayerStatusModel::SetChoiceFeedbackPopup(std::function<void(const ChoiceFeedback&)> show) {
  Popup() = std::move(show);
}

void PlayerStatusModel::InitTempChoiceData() {
  // With all values at zero, the next clip change reports the full temporary values as
  // differences.
  _tempChoiceFeedbackDataCollection.clear();
  for (const char* actor : kSnapshotActors) _tempChoiceFeedbackDataCollection[actor] = 0;
  _tempChoiceFeedbackDataCollection["TempBrain"] = 0;
  _tempChoiceFeedbackDataCollection["TempSense"] = 0;
}

void PlayerStatusModel::SyncTempChoiceDataFromLuaDatabase(const std::string& clipName) {
  Engine::Log::Info("OnTimelineChanged {} sync temp choice data ", clipName);
  std::map<std::string, int> next;
  next["TempBrain"] = StoryStore::ItemField("TempBrain", "Amount").AsInt();
  next["TempSense"] = StoryStore::ItemField("TempSense", "Amount").AsInt();
  for (const char* actor : kSnapshotActors) next[actor] = StoryStore::ActorField(actor, "TempRelationship").AsInt();
  // Suppression skips only the popup. The snapshot below still moves on, so changes made meanwhile
  // are not reported later.
  if (!_suppress->Active) {
    std::string actor = StoryStore::Variable("CurrentActor").AsText();
    ChoiceFeedback feedback;
    auto n = next.find(actor);
    auto o = _tempChoiceFeedbackDataCollection.find(actor);
    // Statistics share the map with the actors, so their two names are excluded here; otherwise a
    // statistic could be reported as a relationship. An unknown actor gives a difference of 0.
    bool known = actor != "TempBrain" && actor != "TempSense" && n != next.end() &&
                 o != _tempChoiceFeedbackDataCollection.end();
    feedback.RelationshipDiff = known ? Clamp32(std::int64_t{n->second} - o->second) : 0;
    feedback.RelationshipMax = actor == "Daska" ? 75 : 155;
    feedback.BrainDiff = Clamp32(std::int64_t{next["TempBrain"]} - _tempChoiceFeedbackDataCollection["TempBrain"]);
    feedback.SenseDiff = Clamp32(std::int64_t{next["TempSense"]} - _tempChoiceFeedbackDataCollection["TempSense"]);
    if (Popup()) Popup()(feedback);
  }
  // Replaced only after the popup call, so during that call ChoiceSnapshot still returns the
  // previous clip's values.
  _tempChoiceFeedbackDataCollection = std::move(next);
}

void PlayerStatusModel::SuppressChoiceFeedback(double seconds) {
  // Only the latest call ends the suppression, so it lasts the full time after the last start.
  _suppress->Active = true;
  int mine = ++_suppress->Generation;
  EndSuppression(_suppress, mine, seconds).Forget();
}

void PlayerStatusModel::ResetTempActorData() {
  // Cleared before the check, so without an actor list no old actor stays in the collection to be
  // committed.
  _gameTempData.TempRelationShipCollection.clear();
  if (!_dialogueActorSO) return;
  for (const auto& name : _dialogueActorSO->ActorNames) {
    if (!_gameTempData.TempRelationShipCollection.emplace(name, 0).second) {
      Engine::Log::Error("PlayerStatusModel: actor \"{}\" is listed twice in ActorNames; the copy is skipped", name);
      continue;
    }
    StoryStore::SetActorField(name, "TempRelationship", 0);
  }
}

void PlayerStatusModel::ResetTempStatusData() {
  for (const char* item : {"TempBrain", "TempBody", "TempHeart", "TempSense"}) StoryStore::SetItemField(item, "Amount", 0);
  // The mirror is cleared directly because the watchers may not be registered yet.
  _gameTempData.TempStatusData = {};
}

void PlayerStatusModel::ResetTempDataAndSave() {
  ResetTempStatusData();
  ResetTempActorData();
  // The system and generation are taken now, at the reset, so that SaveLater can tell whether they
  // changed during its wait.
  SaveLater(StoryStore::System(), GameDelegate::DialogueGeneration()).Forget();
}

void PlayerStatusModel::UpdateTempActorDataToActorData() {
  // Only the keys are used; both amounts are read fresh from the store. The temporary value is not
  // cleared here, so a second call would add it again, which _commit guards against.
  for (const auto& [actor, seen] : _gameTempData.TempRelationShipCollection) {
    (void)seen;
    int t = StoryStore::ActorField(actor, "TempRelationship").AsInt();
    int r = StoryStore::ActorField(actor, "Relationship").AsInt();
    // 10 with a temporary 4 gives 14; 3 with -5 gives 0.
    int total = Clamp32(std::max<std::int64_t>(0, std::int64_t{r} + t));
    StoryStore::SetActorField(actor, "Relationship", total);
    Engine::Log::Info("Updating Actor Data to Actor Data {} curernt {} temp {} total {}", actor, r, t, total);
  }
}

void PlayerStatusModel::UpdateTempDatatusToPlayerStatus() {
  for (const char* stat : {"Body", "Brain", "Heart", "Sense"}) {
    std::int64_t sum = std::int64_t{StoryStore::ItemField(stat, "Amount").AsInt()} +
                       StoryStore::ItemField(std::string("Temp") + stat, "Amount").AsInt();
    // 245 plus 10 is stored as 250. There is no lower limit other than the int range.
    StoryStore::SetItemField(stat, "Amount", Clamp32(std::min<std::int64_t>(250, sum)));
  }
  Engine::Log::Info("UpdateTempData To PlayerStatus ");
}

void PlayerStatusModel::CommitEndOfDay() {
  UpdateTempActorDataToActorData();
  UpdateTempDatatusToPlayerStatus();
}

void PlayerStatusModel::ObserverDialogue() {
  auto* system = StoryStore::System();
  if (!system) return;
  auto& watchers = system->Watchers();
  for (const char* item : kStatItems) {
    // Drops the "Temp" prefix: "TempBody" becomes "Body". The handler captures its own copy, as it
    // outlives the loop.
    std::string stat = std::string(item).substr(4);
    watchers.Add(ItemExpression(item), [this, stat](const Engine::LuaValue& v) {
      int value = v.AsInt();
      Engine::Log::Info("On{}StatusChanged {}", stat, value);
      auto& s = _gameTempData.TempStatusData;
      (stat == "Body" ? s.Body : stat == "Brain" ? s.Brain : stat == "Heart" ? s.Heart : s.Sense) = value;
    }, kOwner);
  }
  for (const char* actor : kWatchedActors) {
    std::string name = actor;
    watchers.Add(ActorExpression(actor), [this, name](const Engine::LuaValue& v) {
      Engine::Log::Info("On{}RelationshipChanged {}", name, v.AsInt());
      // Adds the actor if it is absent, so a watched actor whose value is reported here is
      // committed even when ActorNames does not list it.
      _gameTempData.TempRelationShipCollection[name] = v.AsInt();
    }, kOwner);
  }
}

void PlayerStatusModel::RemoveWatchers() {
  auto* system = StoryStore::System();
  if (!system) return;
  for (const char* item : kStatItems) system->Watchers().Remove(ItemExpression(item), kOwner);
  for (const char* actor : kWatchedActors) system->Watchers().Remove(ActorExpression(actor), kOwner);
}

void PlayerStatusModel::CheckDialogueManagerIsInit() {
  if (Engine::DialogueManager::HasInstance()) {
    ObserverDialogue();
    return;
  }
  // The check keeps repeated enabling from registering a second handler while one is waiting.
  if (!_initHandler) _initHandler = GameDelegate::AddOnDialogueInit([this] { OnDialogueManagerInit(); });
}

void PlayerStatusModel::OnDialogueManagerInit() {
  GameDelegate::RemoveOnDialogueInit(_initHandler);
  // The handler serves once; zero lets a later check register a new one and tells the destructor
  // there is nothing to remove.
  _initHandler = 0;
  ObserverDialogue();
}

void PlayerStatusModel::OnEnable() {
  CheckDialogueManagerIsInit();
  _disposables.Add(GamePlayEvents::OnOpenGameResult().Subscribe([this](Engine::Unit) { _commit = Commit::Pending; }));
  _disposables.Add(GamePlayEvents::OnResetTempData().Subscribe([this](Engine::Unit) {
    // The reset zeroes the temporary values, so a commit still pending must come first or the
    // scene's gains would be lost.
    if (_commit == Commit::Pending) {
      Engine::Log::Info("OnResetTempData before OnEndOfDay: committing first");
      CommitEndOfDay();
      _commit = Commit::DoneEarly;
    }
    ResetTempDataAndSave();
    Engine::Log::Info("Endofday reset tempdata ");
    InitTempChoiceData();
  }));
  _disposables.Add(GamePlayEvents::OnEndOfDay().Subscribe([this](Engine::Unit) {
    Engine::Log::Info("OnEndOfDay update data ");
    // The gains were already added at the reset; committing again would add whatever temporary
    // values have built up since.
    if (_commit == Commit::DoneEarly) {
      Engine::Log::Info("OnEndOfDay: this scene was committed at the reset");
      _commit = Commit::None;
      return;
    }
    // Ends the pending state, so a reset that follows does not commit the same values twice. A day
    // that ends without a result screen is committed here as well.
    _commit = Commit::None;
    CommitEndOfDay();
  }));
  _disposables.Add(GamePlayEvents::OnGameStart().Subscribe([this](Engine::Unit) {
    InitTempChoiceData();
    SuppressChoiceFeedback(3.3333);
  }));
  _disposables.Add(GamePlayEvents::OnTimelineChanged().Subscribe(
      [this](const std::string& clip) { SyncTempChoiceDataFromLuaDatabase(clip); }));
}

void PlayerStatusModel::FirstFrame() {
  // Clears the mirror only, so the statistics in the store keep their amounts; the next call
  // zeroes the listed actors' relationships in the store too.
  ResetGameTempData();
  ResetTempActorData();
}

void PlayerStatusModel::OnDisable() {
  _disposables.Clear();
  RemoveWatchers();
}

}  // namespace Halfday
