#pragma once
// The scene object the event-control track is bound to: it turns an event clip's data into
// money, HP and relationship signals on its process-wide streams (the player inventory applies
// them) and carries the request for the result scene. Main thread only.
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "story/tracks/EventControlTrack.h"

#include <string>

namespace Halfday {

struct RelationshipUpdateData {
  // The name of a CharacterEnum member, which is also the actor's name in the database.
  std::string CharacterName;
  int Relationship = 0;
};

class GameSignal : public Engine::Component, public EventControlTarget {
  HALFDAY_COMPONENT(GameSignal, "Halfday::GameSignal")

 public:
  static Engine::Subject<int>& OnUpdateMoney();
  static Engine::Subject<int>& OnUpdateHP();
  static Engine::Subject<Engine::Unit>& OnGotoGameResult();
  static Engine::Subject<RelationshipUpdateData>& OnUpdateRelationship();

  // Stores the data, then publishes its inventory part and its relationship part.
  void UpdateGameEventData(GameEventData data) override;
  // Money then HP, when Invoke is set.
  void UpdatePlayerInventory(const PlayerInventoryData& data);
  // When Invoke is set.
  void UpdateRelationship(const RelationshipData& data);
  void UpdateMoney(int amount);
  void UpdateHP(int amount);
  void GotoGameResult();
  void UpdateRelationShip(const RelationshipUpdateData& data);

  const GameEventData& CurrentGameEventData() const { return _currentGameEventData; }

  // The member's name; empty, with a warning, for a value outside the enumeration.
  static std::string CharacterName(CharacterEnum character);

 private:
  GameEventData _currentGameEventData;
};

// GameSignal and GameController.
void RegisterSignalComponents();

}  // namespace Halfday
