/*
 * Turns clip weights into calls on the bound dialogue target. The mixer remembers in _eventList
 * which clips it has acted on, so a clip held at full weight acts once, and in _dialogueState
 * which clips need a CloseDialogue when they fall. The asset reads and writes the clip data as
 * JSON and copies it into a behaviour for the mixer to read. DialogControlTrackType ties these
 * together, and RegisterStoryTrackTypes makes them known.
 */
#include "story/tracks/DialogControlTrack.h"

#include "engine/kernel/Log.h"
#include "engine/timeline/JsonFields.h"
#include "story/tracks/DialogControlTarget.h"
#include "story/tracks/EventControlTrack.h"
#include "story/tracks/LocalizedControlTrack.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace Halfday {

namespace {

// Matches a string against the member names and an integer against their values. A value of
// another kind, such as 1.5 or true, matches nothing and gives nullopt.
std::optional<DialogueType> FindType(const nlohmann::json& value) {
  for (const auto& m : EnumInfo<DialogueType>::Members) {
    if (value.is_string() && value.get_ref<const std::string&>() == m.Name) return m.Value;
    if (value.is_number_integer() && value.get<std::int64_t>() == static_cast<std::int64_t>(m.Value)) return m.Value;
  }
  return std::nullopt;
}

class DialogControlMixer final : public Engine::TrackMixer {
 public:
  // Weights of 0.4, 1, 1 and 0.7 on a Continue clip over four frames give nothing, one
  // OpenDialogue, nothing, and one CloseDialogue. A frame without a bound target or without inputs
  // leaves the remembered ids untouched.
  void ProcessFrame(const Engine::MixerFrame& frame) override {
    auto target = frame.Binding.As<DialogControlTarget>();
    if (!target) return;
    const std::size_t n = frame.Inputs.size();
    if (n < 1) return;
    std::size_t inactive = 0;
    for (const auto& input : frame.Inputs) {
      const auto* behaviour = dynamic_cast<const DialogControlBehaviour*>(input.Behaviour);
      const std::string id(input.Id);
      const auto listed = std::find(_eventList.begin(), _eventList.end(), id);
      if (input.Weight >= 1.0f) {
        // The id is noted before acting, so the next frame finds it and does not act again. An
        // input with another kind of behaviour is not noted.
        if (listed == _eventList.end() && behaviour) {
          _eventList.push_back(id);
          Act(*target, behaviour->Data(), id);
        }
        continue;
      }
      // Continue, ContinueAndEnd and SendMessage put their ids here; a clip of type End, GameEnd
      // or GameOver falls without a call.
      if (auto open = _dialogueState.find(id); open != _dialogueState.end()) {
        _dialogueState.erase(open);
        target->CloseDialogue();
      }
      if (listed != _eventList.end()) _eventList.erase(listed);
      ++inactive;
    }
    // With every input below full weight, each has already taken out its own id, so what remains
    // belongs to inputs no longer in the frame.
    if (!_eventList.empty() && inactive >= n) _eventList.clear();
  }

 private:
  void Act(DialogControlTarget& target, const GameDialogData& data, const std::string& id) {
    switch (data.DialogueType) {
      case DialogueType::Continue:
        _dialogueState.insert(id);
        target.OpenDialogue();
        break;
      case DialogueType::ContinueAndEnd:
        _dialogueState.insert(id);
        target.OpenDialogue();
        target.EndDialogue();
        break;
      case DialogueType::End:
        target.EndDialogue();
        break;
      case DialogueType::SendMessage:
        // Clearing _eventList leaves this set alone, so an id can still be here if its input left
        // the frame at full weight; the message is then not sent twice.
        if (_dialogueState.contains(id)) break;
        _dialogueState.insert(id);
        Engine::Log::Info("Sendmessage {} ", id);
        target.SendMessage();
        break;
      case DialogueType::GameEnd:
        target.GameEnd(data.StringReference);
        break;
      case DialogueType::GameOver:
        target.GameOver(data.StringReference);
        break;
    }
  }

  // Ids of the clips that reached full weight and were acted on, in order.
  std::vector<std::string> _eventList;
  // Ids of the clips that opened a conversation or sent a message.
  std::set<std::string, std::less<>> _dialogueState;
};

}  // namespace

std::shared_ptr<DialogControlAsset> DialogControlAsset::Read(const Engine::Json::Cursor& j) {
  Engine::JsonFields fields(j);
  auto asset = std::make_shared<DialogControlAsset>();
  // Without the field the type stays Continue, the default of GameDialogData.
  if (auto type = fields.Find("DialogueType")) {
    auto found = FindType(type->Value());
    // The dereference on the following line relies on Fail not returning.
    if (!found) fields.Fail("DialogueType", "unknown dialogue type " + type->Value().dump());
    asset->Data.DialogueType = *found;
  }
  asset->Data.StringReference = fields.String("StringReference", "");
  fields.RefuseOthers();
  return asset;
}

nlohmann::json DialogControlAsset::ToJson() const {
  // The enum value is the index into Members, so that table must list the values in order from 0
  // without gaps.
  return {{"DialogueType", std::string(EnumInfo<DialogueType>::Members[std::size_t(Data.DialogueType)].Name)},
          {"StringReference", Data.StringReference}};
}

std::unique_ptr<Engine::ClipBehaviour> DialogControlAsset::CreateBehaviour(Engine::TimelineDirector&,
                                                                           const Engine::TimelineClip&) const {
  return std::make_unique<DialogControlBehaviour>(Data);
}

Engine::TrackType DialogControlTrackType() {
  Engine::TrackType type;
  type.Kind = std::string(DialogControlAsset::Kind);
  type.ReadClip = [](const Engine::Json::Cursor& j) { return DialogControlAsset::Read(j); };
  type.NewClip = [] { return std::make_shared<DialogControlAsset>(); };
  type.CreateMixer = [](Engine::TimelineDirector&, const Engine::TimelineTrack&) {
    return std::make_unique<DialogControlMixer>();
  };
  return type;
}

// Needed before a timeline file with one of these three kinds is read.
void RegisterStoryTrackTypes() {
  auto& registry = Engine::TrackTypeRegistry::Global();
  registry.Register(DialogControlTrackType());
  registry.Register(EventControlTrackType());
  registry.Register(LocalizedControlTrackType());
}

}  // namespace Halfday
