#pragma once
// The "DialogControl" track: each clip calls the bound DialogControlTarget once each time it
// reaches full weight, by its DialogueType; a clip that opened a conversation (or sent a
// message) stops all conversations when its weight falls below 1 again. Clip data in a file:
// {"DialogueType": "Continue" or 0..5, "StringReference": "..."}; an unknown type refuses the file.
#include "core/keys/Enums.h"
#include "engine/timeline/TrackType.h"

#include <string>

namespace Halfday {

struct GameDialogData {
  Halfday::DialogueType DialogueType = Halfday::DialogueType::Continue;
  // The ending screen's text reference; GameEnd and GameOver only.
  std::string StringReference;
};

class DialogControlAsset : public Engine::ClipAsset {
 public:
  static constexpr std::string_view Kind = "DialogControl";

  GameDialogData Data;

  static std::shared_ptr<DialogControlAsset> Read(const Engine::Json::Cursor& j);
  nlohmann::json ToJson() const override;
  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector& director,
                                                         const Engine::TimelineClip& clip) const override;
};

// Each clip instance of a graph carries its own copy of the data.
class DialogControlBehaviour : public Engine::ClipBehaviour {
 public:
  explicit DialogControlBehaviour(GameDialogData data) : _data(std::move(data)) {}
  const GameDialogData& Data() const { return _data; }

 private:
  GameDialogData _data;
};

Engine::TrackType DialogControlTrackType();
// Into the registry timeline files are read with, with the event and subtitle kinds.
void RegisterStoryTrackTypes();

}  // namespace Halfday
