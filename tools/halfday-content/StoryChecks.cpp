/*
 * Checks the parsed story in build.Story and records faults on the build, leaving the story itself
 * unchanged. Run reads the slot list, then goes over the actors, the conversations and the
 * localization keys. Within a conversation, conditions are checked entry by entry, while scripts
 * are followed along the links from the first entry, with a PathState carrying what the path has
 * written so far. Lua is compiled first and only then searched for references, and a write is
 * examined only if its name resolves. The walk sets _actor, which CheckWrite reads.
 */
#include "tools/halfday-content/StoryChecks.h"

#include "tools/halfday-content/ActorFields.h"
#include "tools/halfday-content/LuaReferences.h"
#include "tools/halfday-content/SaveSlotList.h"

#include "engine/dialogue/LuaStore.h"
#include "engine/kernel/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

namespace Tools::Content {

namespace {

// Keys of "GoogleLocalTable" the game reads by name, besides one "stxt_Name_<Actor>" an actor.
constexpr std::string_view kGameKeys[] = {
    "stxt_Menu_NewGame_Message",       "stxt_Popup_Confirm",
    "stxt_Popup_Cancel",               "stxt_popup_warning_before_date",
    "stxt_popup_warning_before_date_accept", "stxt_popup_warning_before_date_cancel",
    "stxt_Timeline_Checkpoint_Warning", "stxt_setting_ResetGame_Message",
    "stxt_setting_ResetGame_Confirm",
};
constexpr std::string_view kGameTable = "GoogleLocalTable";

bool IsConversationField(std::string_view field) {
  return field == "DayConversation" || field == "NightConversation" || field == "Conversation";
}

class StoryChecker {
 public:
  explicit StoryChecker(ContentBuild& build) : _build(build), _story(build.Story) {}

  void Run() {
    // The slot list comes first because CheckWrite looks into _slots while the conversations are
    // walked.
    _slots = ReadSaveSlotList(_build);
    for (const ActorSource& actor : _story.Actors) CheckActor(actor);
    for (const ConversationSource& conversation : _story.Conversations) CheckConversation(conversation);
    CheckKeys();
  }

 private:
  void Fail(const SourcePlace& at, const std::string& message) { _build.Errors.Add(at.File, at.Line, message); }

  // An empty value passes, so an actor may leave a conversation field unset.
  void CheckActor(const ActorSource& actor) {
    for (const auto& [field, value] : actor.Fields) {
      if (IsConversationField(field) && !value.AsText().empty() && !_story.FindConversation(value.AsText()))
        Fail(actor.At, fmt::format("{} of {} names unknown conversation \"{}\"", field, actor.Name, value.AsText()));
    }
  }

  // An unknown actor is reported but does not stop the checks below, so one run also lists the
  // faults in the entries and scripts.
  void CheckConversation(const ConversationSource& conversation) {
    const ActorSource* actor = _story.FindActor(conversation.Actor);
    if (!actor) Fail(conversation.At, fmt::format("unknown actor \"{}\"", conversation.Actor));
    else if (actor->IsPlayer) Fail(conversation.At, "a conversation's actor is not the player");
    for (const EntrySource& entry : conversation.Entries) {
      if (!_story.FindActor(entry.Actor)) Fail(entry.At, fmt::format("unknown actor \"{}\"", entry.Actor));
      if (!entry.Conditions.empty()) CheckCondition(entry);
    }
    // Entry 0 is the root. The path starts with an empty state, so a node written in another
    // conversation does not count here.
    if (!conversation.Entries.empty()) WalkScripts(conversation, conversation.Entries.front(), {});
  }

  // The scripts from the root down, each path in order, so a node written above an entry
  // counts for the Clip it writes.
  struct PathState {
    bool NodeWritten = false;
    std::optional<std::string> Node;  // the literal last written, when known
  };

  // state is passed by value: CheckScript changes this call's copy, and each link then gets a copy
  // of the result. A node written under one response is seen by the entries below it but not by a
  // sibling response. The recursion ends because ConversationReader links an entry only to entries
  // added after it.
  void WalkScripts(const ConversationSource& conversation, const EntrySource& entry, PathState state) {
    _actor = conversation.Actor;
    if (!entry.Script.empty()) CheckScript(entry, state);
    for (int link : entry.Links) WalkScripts(conversation, conversation.Entries[link], state);
  }

  void CheckCondition(const EntrySource& entry) {
    if (!Compiles({entry.ConditionsAt}, entry.Conditions, 1, "condition")) return;
    for (const LuaReference& reference : FindLuaReferences(entry.Conditions)) {
      if (CheckName(entry.ConditionsAt, reference) && reference.IsWrite)
        Fail(entry.ConditionsAt, fmt::format("a condition writes {}['{}']", reference.Table, reference.Name));
    }
  }

  // The whole script compiles (reported at the line Lua names); then each line's names and writes.
  void CheckScript(const EntrySource& entry, PathState& state) {
    std::vector<SourcePlace> lines;
    for (const auto& [place, code] : entry.ScriptLines) lines.push_back(place);
    if (!Compiles(lines, "function()\n" + entry.Script + "\nend", 2, "script")) return;
    for (const auto& [place, code] : entry.ScriptLines) {
      // Going line by line gives each fault its own source line, and puts a node write into state
      // before a later line writes Clip.
      for (const LuaReference& reference : FindLuaReferences(code)) {
        if (CheckName(place, reference) && reference.IsWrite) CheckWrite(place, reference, state);
      }
    }
  }

  // Lua's own message goes into the refusal, at the source line of the chunk line it names
  // (firstLine is the chunk line of lines[0]).
  bool Compiles(const std::vector<SourcePlace>& lines, const std::string& code, int firstLine, const char* what) {
    std::string message;
    // The reason for a failed compile arrives through the log, so a temporary sink catches it; if
    // several errors are logged, the last one stays. The sink refers to the local message and has
    // to be removed before this function returns.
    int sink = Engine::Log::AddSink([&](const Engine::LogLine& line) {
      if (line.level == Engine::LogLevel::Error) message = line.text;
    });
    // Stderr is muted for the compile because Fail reports the message with its source place.
    Engine::Log::SetStderrEnabled(false);
    int handle = _lua.CompileExpression(code, what);
    Engine::Log::SetStderrEnabled(true);
    Engine::Log::RemoveSink(sink);
    // Handle 0 means failure. On success only the fact that it compiled matters, so the expression
    // is released at once.
    if (handle != 0) {
      _lua.ReleaseExpression(handle);
      return true;
    }
    // If no usable line number is found in the message, the fault is placed at lines[0].
    std::size_t index = 0;
    std::string prefix = fmt::format("does not compile: {}:", what);
    if (std::size_t at = message.rfind(prefix); at != std::string::npos) {
      message = message.substr(at + prefix.size());
      std::size_t colon = message.find(": ");
      int chunkLine = std::atoi(message.substr(0, colon).c_str());
      if (colon != std::string::npos) message = message.substr(colon + 2);
      if (chunkLine >= firstLine) index = std::min<std::size_t>(chunkLine - firstLine, lines.size() - 1);
    }
    Fail(lines[index], fmt::format("the {} does not compile: {}", what, message));
    return false;
  }

  // Returns true only when the name and its field exist, and reports the fault otherwise. Kind
  // depends on this, since it dereferences the same lookups without a test. A table other than
  // Variable and Item is treated as Actor.
  bool CheckName(const SourcePlace& at, const LuaReference& reference) {
    if (reference.Table == "Variable") {
      if (_story.FindVariable(reference.Name)) return true;
      Fail(at, fmt::format("unknown variable \"{}\"", reference.Name));
      return false;
    }
    if (reference.Table == "Item") {
      if (!_story.FindItem(reference.Name)) {
        Fail(at, fmt::format("unknown item \"{}\"", reference.Name));
        return false;
      }
      if (reference.Field != kItemAmount) {
        Fail(at, fmt::format("unknown item field \"{}\" (items have {})", reference.Field, kItemAmount));
        return false;
      }
      return true;
    }
    if (!_story.FindActor(reference.Name)) {
      Fail(at, fmt::format("unknown actor \"{}\"", reference.Name));
      return false;
    }
    if (!FindActorField(reference.Field)) {
      Fail(at, fmt::format("unknown actor field \"{}\"", reference.Field));
      return false;
    }
    return true;
  }

  // Gives a sample value whose type a written literal must match; its content is not compared.
  std::optional<Engine::LuaValue> Kind(const LuaReference& reference) const {
    if (reference.Table == "Variable") return _story.FindVariable(reference.Name)->Initial;
    if (reference.Table == "Item") return Engine::LuaValue(0);
    return FindActorField(reference.Field)->Default;
  }

  void CheckWrite(const SourcePlace& at, const LuaReference& reference, PathState& state) {
    std::string target = reference.Table == "Variable" ? reference.Name : reference.Name + "." + reference.Field;
    if (reference.Literal) {
      Engine::LuaValue kind = *Kind(reference);
      // A string literal fits only a text target. Any other literal fits only a non-text target
      // and must also parse as its type, so the string "5" written to a number fails at the first
      // comparison. A computed value has no literal and skips this test.
      bool fits = kind.IsString() == reference.LiteralIsString &&
                  (reference.LiteralIsString || ParseAs(kind, *reference.Literal).has_value());
      if (!fits) {
        Fail(at, fmt::format("{} is {}, not {}", target, KindName(kind), *reference.Literal));
        return;
      }
    }
    // Null for a computed or non-string value, which turns off the comparisons by name below.
    const std::string* text = reference.Literal && reference.LiteralIsString ? &*reference.Literal : nullptr;
    if (reference.Table == "Actor") {
      if (IsConversationField(reference.Field) && text && !text->empty() && !_story.FindConversation(*text))
        Fail(at, fmt::format("{} is set to unknown conversation \"{}\"", target, *text));
      // Only writes to the conversation's own actor count. Both fields share one record, so Clip
      // is compared with the latest write. A computed value still sets NodeWritten but clears
      // Node, which satisfies the order and skips the comparison.
      if (reference.Name == _actor && (reference.Field == "DayNode" || reference.Field == "NightNode")) {
        state.NodeWritten = true;
        state.Node = text ? std::optional<std::string>(*text) : std::nullopt;
      }
      return;
    }
    if (reference.Table != "Variable") return;
    // After DayNode is set to "a", Clip "a" passes and Clip "b" is refused.
    if (reference.Name == "Clip") {
      if (!state.NodeWritten) {
        Fail(at, fmt::format("the script writes Clip before {}'s DayNode or NightNode (a Clip change plays "
                                   "the actor's node, not the written name)",
                                   _actor));
      } else if (text && state.Node && *text != *state.Node) {
        Fail(at, fmt::format("Clip is set to \"{}\" but {}'s node to \"{}\"", *text, _actor, *state.Node));
      }
    } else if (reference.Name == "SaveSlot") {
      if (!reference.Literal) {
        Fail(at, "SaveSlot is written as a number, so the slot list can be checked");
      } else if (_slots && !_slots->count(std::stoi(*reference.Literal))) {
        Fail(at, fmt::format("slot {} is written but missing from the slot list (slots.txt)", *reference.Literal));
      }
    }
  }

  void CheckKeys() {
    // Without the table every key would be missing as well, so one error stands for them all.
    if (!_story.FindTable(kGameTable)) {
      _build.Errors.Add(fmt::format("strings/{}.txt", kGameTable), 0, "missing from the source folder");
      return;
    }
    for (std::string_view key : kGameKeys) {
      if (!_story.HasKey(kGameTable, key))
        _build.Errors.Add(fmt::format("strings/{}.txt", kGameTable), 0, fmt::format("the game's key {} is missing", key));
    }
    // A card of an actor without a name shows the key, so this one only warns.
    for (const ActorSource& actor : _story.Actors) {
      std::string key = "stxt_Name_" + actor.Name;
      if (!_story.HasKey(kGameTable, key))
        _build.Warnings.Add(actor.At.File, actor.At.Line,
                            fmt::format("actor {} has no name text: key {} is missing from {}", actor.Name, key, kGameTable));
    }
  }

  ContentBuild& _build;
  // Refers into the build, so the checker must not outlive it.
  const StorySource& _story;
  Engine::LuaStore _lua;
  // No value means there is no list to compare with and slot numbers go unchecked; an empty set
  // would refuse each literal slot.
  std::optional<std::set<int>> _slots;
  std::string _actor;
};

}  // namespace

void CheckStory(ContentBuild& build) { StoryChecker(build).Run(); }

}  // namespace Tools::Content
