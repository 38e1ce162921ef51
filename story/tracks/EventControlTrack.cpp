/*
 * Reads story events from timeline clips and hands them to the bound target. The mixer compares
 * the data of each clip at full weight with _last and passes it on when it differs; _last is
 * emptied once no input is at full weight, which lets equal data act again. The Invoke flags are
 * carried along without being tested here, so acting on them is left to the target. Reading goes
 * through small helpers that give absent fields their defaults and turn bad values into errors.
 */
#include "story/tracks/EventControlTrack.h"

#include "engine/timeline/JsonFields.h"

#include <optional>

namespace Halfday {

namespace {

// An absent field gives 0. A number that does not fit, such as 3000000000 against the int32
// maximum of 2147483647, leaves as a TimelineFormatError, so callers need not know the JSON
// reader's own error type.
std::int32_t Int32(Engine::JsonFields& fields, std::string_view key) {
  auto value = fields.Find(key);
  if (!value) return 0;
  try {
    return value->AsInt<std::int32_t>();
  } catch (const Engine::Json::ReadError& e) {
    throw Engine::TimelineFormatError(e.what());
  }
}

// Takes the character by name or by number; an absent field means Teyra, the same default as in
// RelationshipData.
CharacterEnum ReadCharacter(Engine::JsonFields& fields) {
  auto value = fields.Find("Character");
  if (!value) return CharacterEnum::Teyra;
  const auto& v = value->Value();
  for (const auto& m : EnumInfo<CharacterEnum>::Members) {
    if (v.is_string() && v.get_ref<const std::string&>() == m.Name) return m.Value;
    if (v.is_number_integer() && v.get<std::int64_t>() == static_cast<std::int64_t>(m.Value)) return m.Value;
  }
  // Ends the function without a return value, so Fail must not return.
  fields.Fail("Character", "unknown character " + v.dump());
}

// Calls read(fields of the part) when the part is present.
template <typename F>
void ReadPart(Engine::JsonFields& fields, std::string_view key, F&& read) {
  // An absent part is not an error: read is not called and the struct keeps its defaults.
  auto part = fields.Find(key);
  if (!part) return;
  Engine::JsonFields inner(*part);
  read(inner);
  // Each nested object is checked by itself, after read has asked for its known fields, so a
  // misspelt name inside a part is refused as well.
  inner.RefuseOthers();
}

class EventControlMixer final : public Engine::TrackMixer {
 public:
  void ProcessFrame(const Engine::MixerFrame& frame) override {
    auto target = frame.Binding.As<EventControlTarget>();
    if (!target) return;
    const std::size_t n = frame.Inputs.size();
    if (n < 1) return;
    std::size_t inactive = 0;
    for (const auto& input : frame.Inputs) {
      const auto* behaviour = dynamic_cast<const EventControlBehaviour*>(input.Behaviour);
      if (input.Weight >= 1.0f) {
        // An empty _last differs from any data, so even a clip with nothing but defaults is handed
        // over. When one clip gives way to another with equal data and no gap between them, the
        // target hears of it once.
        if (behaviour && _last != behaviour->Data()) {
          _last = behaviour->Data();
          target->UpdateGameEventData(*_last);
        }
      } else {
        ++inactive;
      }
      // The count can reach n on the last input at the earliest, so this works like a check after
      // the loop.
      if (inactive >= n) _last.reset();
    }
  }

 private:
  // The data handed over last; none once no clip is at full weight.
  std::optional<GameEventData> _last;
};

}  // namespace

std::shared_ptr<EventControlAsset> EventControlAsset::Read(const Engine::Json::Cursor& j) {
  Engine::JsonFields fields(j);
  auto asset = std::make_shared<EventControlAsset>();
  GameEventData& d = asset->Data;
  d.EventName = fields.String("EventName", "");
  ReadPart(fields, "PlayerInventory", [&](Engine::JsonFields& p) {
    d.PlayerInventory.Invoke = p.Bool("Invoke", false);
    d.PlayerInventory.HP = Int32(p, "HP");
    d.PlayerInventory.Money = Int32(p, "Money");
  });
  ReadPart(fields, "RelationshipData", [&](Engine::JsonFields& p) {
    d.RelationshipData.Invoke = p.Bool("Invoke", false);
    d.RelationshipData.Character = ReadCharacter(p);
    d.RelationshipData.RelationshipAmount = Int32(p, "RelationshipAmount");
  });
  ReadPart(fields, "DialogueVariables", [&](Engine::JsonFields& p) {
    d.DialogueVariables.Invoke = p.Bool("Invoke", false);
    d.DialogueVariables.ClipName = p.String("ClipName", "");
  });
  fields.RefuseOthers();
  return asset;
}

nlohmann::json EventControlAsset::ToJson() const {
  // Members is indexed by the enum value, so its order must follow the values from 0 without gaps.
  // The output names the character and includes the parts still at their defaults.
  const auto character = EnumInfo<CharacterEnum>::Members[std::size_t(Data.RelationshipData.Character)].Name;
  return {{"EventName", Data.EventName},
          {"PlayerInventory",
           {{"Invoke", Data.PlayerInventory.Invoke}, {"HP", Data.PlayerInventory.HP}, {"Money", Data.PlayerInventory.Money}}},
          {"RelationshipData",
           {{"Invoke", Data.RelationshipData.Invoke},
            {"Character", std::string(character)},
            {"RelationshipAmount", Data.RelationshipData.RelationshipAmount}}},
          {"DialogueVariables", {{"Invoke", Data.DialogueVariables.Invoke}, {"ClipName", Data.DialogueVariables.ClipName}}}};
}

std::unique_ptr<Engine::ClipBehaviour> EventControlAsset::CreateBehaviour(Engine::TimelineDirector&,
                                                                          const Engine::TimelineClip&) const {
  return std::make_unique<EventControlBehaviour>(Data);
}

Engine::TrackType EventControlTrackType() {
  Engine::TrackType type;
  type.Kind = std::string(EventControlAsset::Kind);
  type.ReadClip = [](const Engine::Json::Cursor& j) { return EventControlAsset::Read(j); };
  type.NewClip = [] { return std::make_shared<EventControlAsset>(); };
  type.CreateMixer = [](Engine::TimelineDirector&, const Engine::TimelineTrack&) {
    return std::make_unique<EventControlMixer>();
  };
  return type;
}

}  // namespace Halfday
