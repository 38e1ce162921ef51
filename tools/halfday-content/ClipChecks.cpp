/*
 * Tests the clip sources against the media list, the dialogue, the slot list and the scene's
 * binding table, and adds a refusal with its source place for each mismatch. CheckClipStory runs
 * the checks in turn; none of them stops the others, so one run gathers faults of several sorts.
 * They change nothing but the error list, and it is left to the caller to stop when that list is
 * not empty. The loader check leans on Reach, which follows clips and conversations in turn, and
 * on ClipsChosenBy, which finds the clips a script picks.
 */
#include "tools/halfday-content/ClipChecks.h"

#include "tools/halfday-content/ClipTimeline.h"
#include "tools/halfday-content/LuaReferences.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <optional>

namespace Tools::Content {

namespace {

constexpr std::string_view kSubtitleTable = "SubtitleTable";
constexpr std::string_view kTextTable = "GoogleLocalTable";

template <typename F>
void ForEachScript(const StorySource& dialogue, F&& visit) {
  for (const auto& conversation : dialogue.Conversations)
    for (const auto& entry : conversation.Entries)
      if (!entry.Script.empty()) visit(conversation.Title, entry);
}

void Refuse(ContentErrors& errors, const SourcePlace& at, const std::string& message) {
  errors.Add(at.File, at.Line, message);
}

// Splits the meaning of Target: for these two kinds it names a conversation, for the other two a
// text key. Reach and CheckLoaders follow a Target only when this holds.
bool Opens(const ClipEnd& end) { return end.Kind == ClipEndKind::Continue || end.Kind == ClipEndKind::ContinueAndEnd; }

void CheckAgainstMedia(const ClipStory& story, const MediaList& media, ContentErrors& errors) {
  for (const auto& clip : story.Clips) {
    auto made = media.Clips.find(clip.Name);
    if (made == media.Clips.end()) {
      Refuse(errors, clip.At, fmt::format("the clip {} is not in {} (no video is made for it)", clip.Name, media.File));
      continue;
    }
    // The lengths are compared exactly. Both come from decimal text through from_chars, so 12.5 in
    // both sources gives the same double, and no tolerance is needed.
    if (made->second.Pack != clip.Pack || made->second.Seconds != clip.Seconds)
      Refuse(errors, clip.At,
             fmt::format("the clip {} is {} s in {}, but {}:{} makes it {} s in {}", clip.Name, clip.Seconds, clip.Pack,
                         media.File, made->second.At.Line, made->second.Seconds, made->second.Pack));
  }
  // The other direction of the same comparison: the loop above finds clips without a video, this
  // one videos without a clip.
  for (const auto& [name, made] : media.Clips)
    if (!story.FindClip(name))
      Refuse(errors, made.At, fmt::format("{} makes the video of {}, which no clip source defines", media.File, name));
}

void CheckSpan(const ClipSource& clip, double start, double seconds, const SourcePlace& at, ContentErrors& errors) {
  // A span may end exactly with the clip: in a 10 s clip, 8 s + 2 s passes and 8 s + 2.5 s is
  // refused.
  if (start + seconds > clip.Seconds)
    Refuse(errors, at,
           fmt::format("{} s + {} s runs past the end of the clip {} ({} s)", start, seconds, clip.Name, clip.Seconds));
}

void CheckTracks(const ClipSource& clip, const MediaList& media, const StorySource& dialogue, ContentErrors& errors) {
  for (const auto* sounds : {&clip.Music, &clip.Voice, &clip.Effects})
    for (const auto& s : *sounds) {
      if (!media.Sounds.contains(s.Sound))
        Refuse(errors, s.At,
               fmt::format("unknown sound {} ({} makes no music or effect of that name)", s.Sound, media.File));
      CheckSpan(clip, s.Start, s.Seconds, s.At, errors);
    }
  for (const auto& l : clip.Lines) {
    if (!dialogue.HasKey(kSubtitleTable, l.Key)) Refuse(errors, l.At, fmt::format("unknown subtitle key {}", l.Key));
    CheckSpan(clip, l.Start, l.Seconds, l.At, errors);
  }
  for (const auto& e : clip.Events) {
    // An empty Actor marks an event that changes only Money or HP, so there is no name to look up.
    if (!e.Actor.empty() && !dialogue.FindActor(e.Actor))
      Refuse(errors, e.At, fmt::format("unknown actor {}", e.Actor));
    CheckSpan(clip, e.Start, e.Seconds, e.At, errors);
  }
  for (const auto& message : clip.SendMessages) {
    // A mark has no length, so unlike a span it must come strictly before the end: in a 10 s clip
    // a message at 10 s is refused.
    if (message.Start >= clip.Seconds)
      Refuse(errors, message.At, fmt::format("the message comes after the end of the clip {}", clip.Name));
    // The game plays a clip as a chat (its music, its mute, the wait for Send) by its name.
    if (clip.Name.find("CHAT") == std::string::npos)
      Refuse(errors, message.At,
             fmt::format("a message makes {} a chat clip, whose name must hold \"CHAT\"", clip.Name));
  }
  // ReadClips has already refused a clip without an end, so it is passed over here without a
  // second refusal.
  if (!clip.End) return;
  const ClipEnd& end = *clip.End;
  if (end.Start >= clip.Seconds)
    Refuse(errors, end.At, fmt::format("the end comes after the end of the clip {}", clip.Name));
  if (Opens(end) && !dialogue.FindConversation(end.Target))
    Refuse(errors, end.At, fmt::format("unknown conversation {}", end.Target));
  if (!Opens(end) && !dialogue.HasKey(kTextTable, end.Target))
    Refuse(errors, end.At, fmt::format("unknown text key {} (not in the GoogleLocalTable)", end.Target));
}

// The scripts' slot writes are the story checks' (StoryChecks); these are the tables' own.
void CheckSlots(const ClipStory& story, const StorySource& dialogue, ContentErrors& errors) {
  auto listed = [&](int slot) {
    return std::find(story.SlotList.begin(), story.SlotList.end(), slot) != story.SlotList.end();
  };
  auto missing = [&](int slot) {
    return fmt::format("the slot {} is written but missing from the slot list ({}:{})", slot, story.SlotListAt.File,
                       story.SlotListAt.Line);
  };
  for (const auto& n : story.NodeSlots) {
    if (!story.FindClip(n.Clip)) Refuse(errors, n.At, fmt::format("unknown clip {}", n.Clip));
    if (!listed(n.Slot)) Refuse(errors, n.At, missing(n.Slot));
  }
  for (const auto& c : story.Checkpoints)
    if (!listed(c.Slot)) Refuse(errors, c.At, missing(c.Slot));
  for (const auto& l : story.Locks) {
    if (!dialogue.FindActor(l.Actor)) Refuse(errors, l.At, fmt::format("unknown actor {}", l.Actor));
    for (int slot : l.Slots)
      if (!listed(slot)) Refuse(errors, l.At, missing(slot));
  }
}

// The timelines a conversation reaches: the clips that open it, the clips its scripts choose
// and, through the conversations those open, theirs.
std::set<std::string> Reach(const std::string& conversation, const ClipStory& story, const StorySource& dialogue) {
  // Walks breadth first from the conversation. If its script chooses clip X, X continues to
  // conversation B and B's script chooses Y, the result holds X and Y. The two sets end the walk
  // when the story loops: a clip already in clips is not followed again, and a conversation
  // already in seen is not queued again.
  std::set<std::string> clips, seen{conversation};
  std::deque<std::string> open{conversation};
  auto reachClip = [&](const std::string& name) {
    if (!clips.insert(name).second) return;
    const auto* clip = story.FindClip(name);
    // An unknown clip stays in the result but leads nowhere. A game-over or game-end clip also
    // ends the path, since its Target is a text key.
    if (clip && clip->End && Opens(*clip->End) && seen.insert(clip->End->Target).second)
      open.push_back(clip->End->Target);
  };
  // Only the starting conversation takes in the clips that open it. For a conversation met later,
  // just the clips its scripts choose are added.
  for (const auto& clip : story.Clips)
    if (clip.End && Opens(*clip.End) && clip.End->Target == conversation) reachClip(clip.Name);
  while (!open.empty()) {
    const std::string current = open.front();
    open.pop_front();
    ForEachScript(dialogue, [&](const std::string& title, const EntrySource& entry) {
      if (title == current)
        for (const auto& chosen : ClipsChosenBy(entry.Script)) reachClip(chosen);
    });
  }
  return clips;
}

void CheckLoaders(const ClipStory& story, const StorySource& dialogue, ContentErrors& errors) {
  std::map<std::string, const LoaderSource*> byConversation;
  for (const auto& loader : story.Loaders) {
    // emplace keeps the first loader of a conversation, so the refusal can name its line. A
    // repeated one is not checked further.
    if (auto [it, added] = byConversation.emplace(loader.Conversation, &loader); !added) {
      Refuse(
          errors, loader.At,
          fmt::format("the loader data of {} is already given at line {}", loader.Conversation, it->second->At.Line));
      continue;
    }
    if (!dialogue.FindConversation(loader.Conversation))
      Refuse(errors, loader.At, fmt::format("unknown conversation {}", loader.Conversation));
    for (const auto& clip : loader.Clips)
      if (!story.FindClip(clip)) Refuse(errors, loader.At, fmt::format("unknown clip {}", clip));
    // The test runs one way: a reached timeline must be listed, but a listed clip that is not
    // reached passes as long as it exists.
    for (const auto& reached : Reach(loader.Conversation, story, dialogue))
      if (std::find(loader.Clips.begin(), loader.Clips.end(), reached) == loader.Clips.end())
        Refuse(errors, loader.At,
               fmt::format("the loader data of {} misses the timeline {}, which the conversation reaches",
                           loader.Conversation, reached));
  }
  // Runs after the loop above because it needs byConversation filled from every loader.
  for (const auto& clip : story.Clips)
    if (clip.End && Opens(*clip.End) && !byConversation.contains(clip.End->Target))
      Refuse(errors, clip.End->At,
             fmt::format("the conversation {} has no loader data (loaders.txt)", clip.End->Target));
  ForEachScript(dialogue, [&](const std::string&, const EntrySource& entry) {
    for (const auto& chosen : ClipsChosenBy(entry.Script))
      if (!story.FindClip(chosen))
        Refuse(errors, entry.At, fmt::format("the script chooses the unknown clip {}", chosen));
  });
}

}  // namespace

std::vector<std::string> ClipsChosenBy(const std::string& script) {
  std::vector<std::string> chosen;
  std::optional<std::string> node;
  // Pairs node writes with Clip writes in the order the references come. A script that writes
  // DayNode "A", Clip, NightNode "B", Clip gives A and B. The node is kept after a match, so a
  // second Clip write without a new node gives A again, and a Clip write before any node gives
  // nothing.
  for (const auto& ref : FindLuaReferences(script)) {
    if (!ref.IsWrite) continue;
    if (ref.Table == "Actor" && (ref.Field == "DayNode" || ref.Field == "NightNode")) {
      // A node set from anything but a string literal has no name to read here. Clearing it keeps
      // the next Clip write from being paired with an older node.
      node = ref.Literal && ref.LiteralIsString ? ref.Literal : std::nullopt;
    } else if (ref.Table == "Variable" && ref.Name == "Clip" && node) {
      chosen.push_back(*node);
    }
  }
  return chosen;
}

void CheckClipStory(const ClipStory& story, const MediaList& media, const StorySource& dialogue,
                    const std::vector<std::string>& bindingKeys, const std::string& bindingFile,
                    ContentErrors& errors) {
  CheckAgainstMedia(story, media, errors);
  for (const auto& clip : story.Clips) {
    CheckTracks(clip, media, dialogue, errors);
    // A timeline's bound tracks are looked up by name among the scene's outputs, so a track name
    // must match a binding key exactly.
    for (auto track : BoundTracksOf(clip))
      if (std::find(bindingKeys.begin(), bindingKeys.end(), track) == bindingKeys.end())
        Refuse(errors, clip.At,
               fmt::format("the clip {} has a \"{}\", which has no output in the _bindingAssets of {}", clip.Name,
                           track, bindingFile));
  }
  CheckSlots(story, dialogue, errors);
  CheckLoaders(story, dialogue, errors);
}

}  // namespace Tools::Content
