#pragma once
// The clip side of the story as the sources give it: clips with their tracks, save slots,
// checkpoints, slot locks and the conversations' loader data. Each record keeps its source
// place for the refusals.
#include "tools/halfday-content/StorySource.h"

#include <optional>
#include <string>
#include <vector>

namespace Tools::Content {

struct TimedSound {
  std::string Sound;
  double Start = 0;
  double Seconds = 0;
  SourcePlace At;
};

struct SubtitleLine {
  std::string Key;
  double Start = 0;
  double Seconds = 0;
  SourcePlace At;
};

struct StoryEvent {
  double Start = 0;
  double Seconds = 0;
  std::optional<int> Money, HP;
  std::string Actor;  // a relationship change when set
  int Relationship = 0;
  SourcePlace At;
};

// Where a chat clip waits for Send.
struct SendMessageMark {
  double Start = 0;
  SourcePlace At;
};

// How a clip's dialog-control clips act; names as the timeline files give them.
enum class ClipEndKind { Continue, ContinueAndEnd, GameOver, GameEnd };

struct ClipEnd {
  ClipEndKind Kind = ClipEndKind::Continue;
  double Start = 0;
  std::string Target;  // the conversation, or the text key of game over and game end
  SourcePlace At;
};

struct ClipSource {
  std::string Name, Pack;
  double Seconds = 0;
  bool Muted = false;
  // The render texture the video draws into instead of the screen (the 360 view's sky).
  std::string RenderTexture;
  // The video loops up to the end mark, which only a skip reaches (a survey's leave button).
  bool Loops = false;
  std::vector<TimedSound> Music, Voice, Effects;
  std::vector<SubtitleLine> Lines;
  std::vector<StoryEvent> Events;
  std::vector<SendMessageMark> SendMessages;
  std::optional<ClipEnd> End;
  SourcePlace At;
};

struct NodeSlot {
  std::string Clip;
  int Slot = 0;
  SourcePlace At;
};

struct CheckpointSlot {
  int Slot = 0;
  std::string Name;
  SourcePlace At;
};

struct SlotLock {
  std::string Actor;
  std::vector<int> Slots;
  SourcePlace At;
};

struct LoaderSource {
  std::string Conversation;
  std::vector<std::string> Clips;
  SourcePlace At;
};

struct ClipStory {
  std::vector<ClipSource> Clips;
  std::vector<int> SlotList;
  SourcePlace SlotListAt;
  std::vector<NodeSlot> NodeSlots;
  std::vector<CheckpointSlot> Checkpoints;
  std::vector<SlotLock> Locks;
  std::vector<LoaderSource> Loaders;

  const ClipSource* FindClip(const std::string& name) const;
};

}  // namespace Tools::Content
