/*
 * Parses the records of the clip, slot and loader sources into one ClipStory. Each reader walks a
 * record's words with a FieldCursor, which gathers the faults, and stores a value only once the
 * cursor reports that the line read well. Most names are taken as they stand, since whether a
 * clip, actor or conversation exists is settled later by CheckClipStory. ReadClips alone goes down
 * into child records, handing each to ReadClipItem to fill the clip under construction.
 */
#include "tools/halfday-content/ClipSources.h"

#include <fmt/format.h>

#include <charconv>

namespace Tools::Content {

namespace {

SourcePlace PlaceOf(const SourceRecord& r) { return {r.File, r.Line}; }

// Returns nullopt on a bad word, and the callers read on regardless. They may dereference the
// result only after End() or Ok() has held.
std::optional<double> Seconds(FieldCursor& fields, const char* what) {
  auto word = fields.Word(what);
  if (!word) return std::nullopt;
  double value = 0;
  const char* first = word->data();
  const char* last = first + word->size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole word must be the number, so "3s" is refused because ptr stops at the s. Zero passes,
  // negative values do not.
  if (ec != std::errc() || ptr != last || value < 0) {
    fields.Fail(fmt::format("{} must be a number of seconds, not \"{}\"", what, *word));
    return std::nullopt;
  }
  return value;
}

void ReadSound(const SourceRecord& r, std::vector<TimedSound>& into, ContentErrors& errors) {
  FieldCursor f(r, errors);
  auto sound = f.Word("sound");
  auto start = Seconds(f, "start");
  auto seconds = Seconds(f, "length");
  // End() stands before the dereferences on purpose: it guards the three optionals as well as
  // refusing extra words.
  if (f.End()) into.push_back({*sound, *start, *seconds, PlaceOf(r)});
}

void ReadEvent(const SourceRecord& r, ClipSource& clip, ContentErrors& errors) {
  FieldCursor f(r, errors);
  StoryEvent e;
  auto start = Seconds(f, "start");
  auto seconds = Seconds(f, "length");
  if (!f.Ok()) return;
  e.Start = *start;
  e.Seconds = *seconds;
  e.At = PlaceOf(r);
  if (!f.HasMore()) return f.Fail("an event changes something: Money +N, HP -N or ACTOR +N");
  // The rest of the line is read as pairs of name and amount, so "Money +5 HP -10" fills both
  // fields of one event. A name other than Money or HP is taken for an actor, so a misspelt one
  // shows up later as an unknown actor in CheckTracks. A fault in any pair drops the whole event,
  // because it is pushed only after the loop.
  while (f.HasMore()) {
    auto what = f.Word("change");
    auto amount = f.Int("amount");
    if (!f.Ok()) return;
    if (*what == "Money" || *what == "HP") {
      auto& slot = *what == "Money" ? e.Money : e.HP;
      // Money and HP are optional so that an amount already given, even 0, can be told from none.
      if (slot) return f.Fail(fmt::format("the event changes {} twice", *what));
      slot = *amount;
    } else {
      if (!e.Actor.empty()) return f.Fail("an event changes one relationship");
      e.Actor = *what;
      e.Relationship = *amount;
    }
  }
  clip.Events.push_back(std::move(e));
}

void ReadEnd(const SourceRecord& r, ClipEndKind kind, ClipSource& clip, ContentErrors& errors) {
  FieldCursor f(r, errors);
  auto start = Seconds(f, "start");
  // Only chooses the word used in a refusal; Target is stored the same way for all four kinds.
  const bool conversation = kind == ClipEndKind::Continue || kind == ClipEndKind::ContinueAndEnd;
  auto target = f.Word(conversation ? "conversation" : "text key");
  if (!f.End()) return;
  // The first end is kept and a later one refused, whatever their kinds.
  if (clip.End) return f.Fail(fmt::format("the clip {} already ends at line {}", clip.Name, clip.End->At.Line));
  clip.End = ClipEnd{kind, *start, *target, PlaceOf(r)};
}

void ReadClipItem(const SourceRecord& r, ClipSource& clip, ContentErrors& errors) {
  const std::string& k = r.Keyword;
  // Child lines are refused, but the item itself is still read, so its own faults are reported in
  // the same run.
  if (!r.Children.empty()) errors.Add(r.Children.front(), fmt::format("\"{}\" takes no lines under it", k));
  if (k == "muted") {
    FieldCursor f(r, errors);
    if (f.End()) clip.Muted = true;
  } else if (k == "render-texture") {
    FieldCursor f(r, errors);
    auto name = f.Word("texture");
    if (f.End()) clip.RenderTexture = *name;
  } else if (k == "loop") {
    FieldCursor f(r, errors);
    if (f.End()) clip.Loops = true;
  } else if (k == "music") {
    ReadSound(r, clip.Music, errors);
  } else if (k == "voice") {
    ReadSound(r, clip.Voice, errors);
  } else if (k == "effect") {
    ReadSound(r, clip.Effects, errors);
  } else if (k == "line") {
    FieldCursor f(r, errors);
    auto key = f.Word("subtitle key");
    auto start = Seconds(f, "start");
    auto seconds = Seconds(f, "length");
    if (f.End()) clip.Lines.push_back({*key, *start, *seconds, PlaceOf(r)});
  } else if (k == "event") {
    ReadEvent(r, clip, errors);
  } else if (k == "send-message") {
    FieldCursor f(r, errors);
    auto start = Seconds(f, "start");
    if (!f.End()) return;
    clip.SendMessages.push_back({*start, PlaceOf(r)});
  } else if (k == "continue") {
    ReadEnd(r, ClipEndKind::Continue, clip, errors);
  } else if (k == "continue-and-end") {
    ReadEnd(r, ClipEndKind::ContinueAndEnd, clip, errors);
  } else if (k == "game-over") {
    ReadEnd(r, ClipEndKind::GameOver, clip, errors);
  } else if (k == "game-end") {
    ReadEnd(r, ClipEndKind::GameEnd, clip, errors);
  } else {
    errors.Add(r, fmt::format("unknown track \"{}\" (muted, render-texture, loop, music, voice, effect, line, event, "
                              "send-message, "
                              "continue, continue-and-end, game-over or game-end)",
                              k));
  }
}

// Reads slots to the end of the line. A negative slot or an empty list fails the cursor and gives
// nullopt, so a returned list has at least one slot and none below 0.
std::optional<std::vector<int>> Slots(FieldCursor& f) {
  std::vector<int> slots;
  while (f.HasMore()) {
    auto slot = f.Int("slot");
    if (!slot) return std::nullopt;
    if (*slot < 0) {
      f.Fail(fmt::format("a slot is 0 or more, not {}", *slot));
      return std::nullopt;
    }
    slots.push_back(*slot);
  }
  if (slots.empty()) {
    f.Fail("no slots listed");
    return std::nullopt;
  }
  return slots;
}

}  // namespace

void ReadClips(const SourceFile& file, ClipStory& story, ContentErrors& errors) {
  for (const auto& r : file.Records) {
    if (r.Keyword != "clip") {
      errors.Add(r, fmt::format("unknown keyword \"{}\" (a clip line opens each clip)", r.Keyword));
      continue;
    }
    FieldCursor f(r, errors);
    auto name = f.Word("name");
    auto pack = f.Word("pack");
    auto seconds = Seconds(f, "length");
    if (!f.End()) continue;
    // FindClip returns the first match, so names must be unique. The twin is dropped whole, its
    // tracks unread.
    if (const auto* twin = story.FindClip(*name)) {
      errors.Add(r, fmt::format("the clip {} is defined twice (first at line {})", *name, twin->At.Line));
      continue;
    }
    ClipSource clip;
    clip.Name = *name;
    clip.Pack = *pack;
    clip.Seconds = *seconds;
    clip.At = PlaceOf(r);
    for (const auto& item : r.Children) ReadClipItem(item, clip, errors);
    // A clip without an end is refused but still stored, so that loaders and slots naming it do
    // not draw a further "unknown clip" refusal.
    if (!clip.End)
      errors.Add(r,
                 fmt::format("the clip {} has no end (continue, continue-and-end, game-over or game-end)", clip.Name));
    story.Clips.push_back(std::move(clip));
  }
}

void ReadSlots(const SourceFile& file, ClipStory& story, ContentErrors& errors) {
  // Becomes true only when a slot list reads well. After a faulty slots line a later one can still
  // supply the list; if none does, the refusal at the end is added too.
  bool listed = false;
  for (const auto& r : file.Records) {
    FieldCursor f(r, errors);
    if (!r.Children.empty()) errors.Add(r.Children.front(), fmt::format("\"{}\" takes no lines under it", r.Keyword));
    if (r.Keyword == "slots") {
      if (listed) {
        f.Fail(fmt::format("the slot list is already given at line {}", story.SlotListAt.Line));
        continue;
      }
      if (auto slots = Slots(f)) {
        listed = true;
        story.SlotList = *slots;
        story.SlotListAt = PlaceOf(r);
      }
    } else if (r.Keyword == "node-slot") {
      auto clip = f.Word("clip");
      auto slot = f.Int("slot");
      // The sign is not tested here. CheckSlots refuses a negative slot anyway, as Slots lets none
      // into the slot list.
      if (f.End()) story.NodeSlots.push_back({*clip, *slot, PlaceOf(r)});
    } else if (r.Keyword == "checkpoint") {
      auto slot = f.Int("slot");
      auto name = f.Word("checkpoint name");
      if (f.End()) story.Checkpoints.push_back({*slot, *name, PlaceOf(r)});
    } else if (r.Keyword == "lock") {
      auto actor = f.Word("actor");
      if (!actor) continue;
      if (auto slots = Slots(f)) story.Locks.push_back({*actor, *slots, PlaceOf(r)});
    } else {
      errors.Add(r, fmt::format("unknown keyword \"{}\" (slots, node-slot, checkpoint or lock)", r.Keyword));
    }
  }
  // The fault is that a line is absent, so there is no line to point at and 0 is given.
  if (!listed) errors.Add(file.Name, 0, "no slot list (\"slots SLOT...\")");
}

void ReadLoaders(const SourceFile& file, ClipStory& story, ContentErrors& errors) {
  for (const auto& r : file.Records) {
    if (r.Keyword != "loader") {
      errors.Add(r, fmt::format("unknown keyword \"{}\" (loader)", r.Keyword));
      continue;
    }
    FieldCursor f(r, errors);
    auto conversation = f.Word("conversation");
    // The empty name only lets the rest of the line be read for faults. The Ok() test below drops
    // the record before it can be stored.
    LoaderSource loader{conversation.value_or(""), {}, PlaceOf(r)};
    while (f.HasMore())
      if (auto clip = f.Word("clip")) loader.Clips.push_back(*clip);
    if (!f.Ok()) continue;
    if (loader.Clips.empty()) {
      f.Fail("a loader data lists the timelines its conversation reaches");
      continue;
    }
    story.Loaders.push_back(std::move(loader));
  }
}

// A linear search whose result points into Clips, so it must not be kept across a later push_back,
// which may move the elements. ReadClips uses it only before adding the new clip.
const ClipSource* ClipStory::FindClip(const std::string& name) const {
  for (const auto& c : Clips)
    if (c.Name == name) return &c;
  return nullptr;
}

}  // namespace Tools::Content
