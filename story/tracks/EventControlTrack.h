#pragma once
// The "EventControl" track: a clip hands its story event (money, HP, a relationship change, a
// clip name) to the bound EventControlTarget once when it reaches full weight. Events are told
// apart by value: the same data again acts only after a moment with no clip at full weight.
// Clip data in a file (every part optional):
//   {"EventName": "...", "PlayerInventory": {"Invoke": true, "HP": -10, "Money": 50},
//    "RelationshipData": {"Invoke": true, "Character": "Teyra" or 0..6, "RelationshipAmount": 5},
//    "DialogueVariables": {"Invoke": false, "ClipName": "..."}}
// An unknown character or field, or a number outside int32, refuses the file.
#include "core/keys/Enums.h"
#include "engine/timeline/TrackType.h"

#include <cstdint>
#include <string>

namespace Halfday {

struct PlayerInventoryData {
  bool Invoke = false;
  std::int32_t HP = 0;
  std::int32_t Money = 0;
  bool operator==(const PlayerInventoryData&) const = default;
};

struct RelationshipData {
  bool Invoke = false;
  CharacterEnum Character = CharacterEnum::Teyra;
  std::int32_t RelationshipAmount = 0;
  bool operator==(const RelationshipData&) const = default;
};

struct DialogueVariables {
  bool Invoke = false;
  std::string ClipName;
  bool operator==(const DialogueVariables&) const = default;
};

struct GameEventData {
  std::string EventName;
  Halfday::PlayerInventoryData PlayerInventory;
  Halfday::RelationshipData RelationshipData;
  Halfday::DialogueVariables DialogueVariables;
  bool operator==(const GameEventData&) const = default;
};

// What an event-control track drives: the scene's game signal.
class EventControlTarget {
 public:
  virtual ~EventControlTarget() = default;
  virtual void UpdateGameEventData(GameEventData data) = 0;
};

class EventControlAsset : public Engine::ClipAsset {
 public:
  static constexpr std::string_view Kind = "EventControl";

  GameEventData Data;

  static std::shared_ptr<EventControlAsset> Read(const Engine::Json::Cursor& j);
  nlohmann::json ToJson() const override;
  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector& director,
                                                         const Engine::TimelineClip& clip) const override;
};

class EventControlBehaviour : public Engine::ClipBehaviour {
 public:
  explicit EventControlBehaviour(GameEventData data) : _data(std::move(data)) {}
  const GameEventData& Data() const { return _data; }

 private:
  GameEventData _data;
};

Engine::TrackType EventControlTrackType();

}  // namespace Halfday
