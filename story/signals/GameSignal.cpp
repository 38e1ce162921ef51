/*
 * Spreads the outcome of a story event to the rest of the game through four process-wide streams.
 * UpdateGameEventData stores the data, then publishes money, HP and relationship in that order,
 * each group only if its Invoke flag is set. The single-value methods publish directly, without
 * looking at a flag.
 */
#include "story/signals/GameSignal.h"

#include "core/utils/Depug.h"
#include "engine/kernel/Log.h"
#include "story/signals/GameController.h"

namespace Halfday {

namespace {
// Made together on first use, in this order, and kept for the process.
struct Streams {
  Engine::Subject<int> money{"GameSignal.OnUpdateMoney"};
  Engine::Subject<int> hp{"GameSignal.OnUpdateHP"};
  Engine::Subject<Engine::Unit> gotoResult{"GameSignal.OnGotoGameResult"};
  Engine::Subject<RelationshipUpdateData> relationship{"GameSignal.OnUpdateRelationship"};
};
Streams& AllStreams() {
  // Allocated once and never deleted, so references to the streams stay valid even while other
  // static objects are destroyed at exit.
  static Streams* streams = new Streams();
  return *streams;
}
}  // namespace

Engine::Subject<int>& GameSignal::OnUpdateMoney() { return AllStreams().money; }
Engine::Subject<int>& GameSignal::OnUpdateHP() { return AllStreams().hp; }
Engine::Subject<Engine::Unit>& GameSignal::OnGotoGameResult() { return AllStreams().gotoResult; }
Engine::Subject<RelationshipUpdateData>& GameSignal::OnUpdateRelationship() { return AllStreams().relationship; }

void GameSignal::UpdateGameEventData(GameEventData data) {
  // Stored before anything is published, so a handler that reads the current data sees the new
  // event.
  _currentGameEventData = std::move(data);
  // Copies: a handler may hand this signal new data while these run.
  const PlayerInventoryData inventory = _currentGameEventData.PlayerInventory;
  const RelationshipData relationship = _currentGameEventData.RelationshipData;
  UpdatePlayerInventory(inventory);
  UpdateRelationship(relationship);
}

void GameSignal::UpdatePlayerInventory(const PlayerInventoryData& data) {
  // One flag covers both values: when it is set, money and HP are both sent, even if one of them
  // is zero.
  if (!data.Invoke) return;
  UpdateMoney(data.Money);
  UpdateHP(data.HP);
}

void GameSignal::UpdateRelationship(const RelationshipData& data) {
  if (!data.Invoke) return;
  // Listeners get the character as a name, not as an enum value. An unknown character is still
  // published, with an empty name.
  OnUpdateRelationship().OnNext(RelationshipUpdateData{CharacterName(data.Character), data.RelationshipAmount});
}

void GameSignal::UpdateMoney(int amount) {
  Depug::LogColor("Updatemoney " + std::to_string(amount), LogColors::Green);
  OnUpdateMoney().OnNext(amount);
}

void GameSignal::UpdateHP(int amount) {
  Depug::LogColor("UpdateHP " + std::to_string(amount), LogColors::Red);
  OnUpdateHP().OnNext(amount);
}

void GameSignal::GotoGameResult() { OnGotoGameResult().OnNext(); }

// Takes data whose name is already resolved, so neither the Invoke test nor the name lookup
// applies.
void GameSignal::UpdateRelationShip(const RelationshipUpdateData& data) { OnUpdateRelationship().OnNext(data); }

// Searches the enum's member table, so a number cast from data that matches no member ends in the
// warning and an empty string.
std::string GameSignal::CharacterName(CharacterEnum character) {
  for (const auto& m : EnumInfo<CharacterEnum>::Members)
    if (m.Value == character) return std::string(m.Name);
  Engine::Log::Warning("GameSignal: character {} is no CharacterEnum member; the relationship goes to no one",
                       static_cast<int>(character));
  return "";
}

// Must run before scene data containing either component is loaded.
void RegisterSignalComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<GameSignal>();
  registry.Register<GameController>();
}

}  // namespace Halfday
