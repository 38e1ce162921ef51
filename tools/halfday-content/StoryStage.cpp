/*
 * Turns the cast, item, variable and conversation records into the typed lists of build.Story. The
 * readers take a record's words through a FieldCursor, add faults to build.Errors and go on with
 * the next record, so one run can report many faults. Checks here concern keywords, types and
 * duplicates; whether the actors and conversations that are referred to exist is left to
 * CheckStory. The cast is read before the conversations, which need the player's name.
 * ConversationReader flattens nested entries into one list joined by index links.
 */
#include "tools/halfday-content/StoryStage.h"

#include "tools/halfday-content/ActorFields.h"
#include "tools/halfday-content/LocaleTextReader.h"

#include "core/keys/Enums.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace Tools::Content {

namespace {

SourcePlace PlaceOf(const SourceRecord& record) { return {record.File, record.Line}; }

// Compares with the names of the RoomEnum members, so a new room has to be in that enum before the
// cast can use it.
bool IsRoomName(std::string_view name) {
  const auto& members = Halfday::EnumInfo<Halfday::RoomEnum>::Members;
  return std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.Name == name; });
}

// Faults in the actor line itself or a repeated name drop the actor. Faults in its field lines are
// reported but keep it, with the default left in the field concerned, so that later lookups of the
// name still succeed.
void ReadActor(ContentBuild& build, const SourceRecord& record, int id) {
  FieldCursor fields(record, build.Errors);
  auto name = fields.Word("actor name");
  if (!name) return;
  ActorSource actor{*name, id, false, {}, {}, PlaceOf(record)};
  if (fields.HasMore()) {
    auto mark = fields.Word("mark");
    if (mark && *mark != "player") fields.Fail(fmt::format("unknown mark \"{}\" (only \"player\")", *mark));
    actor.IsPlayer = true;
  }
  if (!fields.End()) return;
  if (build.Story.FindActor(actor.Name)) {
    build.Errors.Add(record, fmt::format("actor {} is defined twice", actor.Name));
    return;
  }
  // The full set of defaults goes in first, so an actor holds each field in ActorFields order
  // however few lines it gives.
  for (const ActorField& field : ActorFields()) actor.Fields.emplace_back(std::string(field.Name), field.Default);
  // Fields already holds every name through the defaults, so repeats can only be noticed by
  // recording the given ones separately.
  std::set<std::string> given;
  for (const SourceRecord& line : record.Children) {
    FieldCursor value(line, build.Errors);
    if (!line.Children.empty()) build.Errors.Add(line.Children.front(), "a field line has no lines of its own");
    if (line.Keyword == "portrait") {
      if (auto portrait = value.Word("sprite name"); portrait && value.End()) actor.Portrait = *portrait;
      continue;
    }
    const ActorField* field = FindActorField(line.Keyword);
    if (!field) {
      value.Fail(fmt::format("unknown actor field \"{}\"", line.Keyword));
      continue;
    }
    // The keyword is recorded before its value is parsed, so a second line is refused even when
    // the first had a bad value.
    if (!given.insert(line.Keyword).second) {
      value.Fail(fmt::format("field {} is given twice", line.Keyword));
      continue;
    }
    auto text = value.Rest("value");
    if (!text) continue;
    // The default value also serves as the field's type: the text has to parse as the same kind.
    auto parsed = ParseAs(field->Default, *text);
    if (!parsed) {
      value.Fail(fmt::format("{} is {}, not \"{}\"", line.Keyword, KindName(field->Default), *text));
      continue;
    }
    // Parsing alone accepts any value of the right type, so the room needs this extra test against
    // the enum.
    if (line.Keyword == "Room" && !IsRoomName(*text)) {
      value.Fail(fmt::format("unknown room \"{}\"", *text));
      continue;
    }
    for (auto& [fieldName, fieldValue] : actor.Fields) {
      if (fieldName == line.Keyword) fieldValue = *parsed;
    }
  }
  if (actor.Portrait.empty()) build.Errors.Add(record, fmt::format("actor {} has no portrait", actor.Name));
  build.Story.Actors.push_back(std::move(actor));
}

void ReadCast(ContentBuild& build) {
  for (const SourceRecord& record : build.Required("cast.txt")) {
    if (record.Keyword != "actor") {
      build.Errors.Add(record, fmt::format("unknown keyword \"{}\" (cast.txt holds \"actor\" lines)", record.Keyword));
      continue;
    }
    // Ids count the accepted actors from 1. After two accepted actors the next gets 3, and a
    // refused one leaves no gap.
    ReadActor(build, record, static_cast<int>(build.Story.Actors.size()) + 1);
  }
  auto players = std::count_if(build.Story.Actors.begin(), build.Story.Actors.end(),
                               [](const ActorSource& a) { return a.IsPlayer; });
  // The count is tested only when cast.txt is there, so a missing file does not draw this error.
  if (players != 1 && build.Source("cast.txt")) build.Errors.Add("cast.txt", 0, "exactly one actor is the player");
}

void ReadItems(ContentBuild& build) {
  for (const SourceRecord& record : build.Required("items.txt")) {
    FieldCursor fields(record, build.Errors);
    if (record.Keyword != "item") {
      fields.Fail(fmt::format("unknown keyword \"{}\" (items.txt holds \"item\" lines)", record.Keyword));
      continue;
    }
    auto name = fields.Word("item name");
    auto amount = fields.Int("amount");
    if (!name || !amount || !fields.End()) continue;
    if (!record.Children.empty()) build.Errors.Add(record.Children.front(), "an item line has no lines of its own");
    if (build.Story.FindItem(*name)) {
      fields.Fail(fmt::format("item {} is defined twice", *name));
      continue;
    }
    // Ids follow the accepted items from 1, so reordering items.txt changes them.
    int id = static_cast<int>(build.Story.Items.size()) + 1;
    // The starting amount is the one field an item gets, under the same kItemAmount name that the
    // script checks accept.
    build.Story.Items.push_back({*name, id, {{std::string(kItemAmount), *amount}}, PlaceOf(record)});
  }
}

void ReadVariables(ContentBuild& build) {
  // Each sample value does two jobs: it tells ParseAs which type to expect, and it is the starting
  // value when the line gives none. A number without a value starts at 0, a flag at false.
  static const std::pair<std::string_view, Engine::LuaValue> kTypes[] = {
      {"text", ""}, {"flag", false}, {"number", 0}};
  for (const SourceRecord& record : build.Required("variables.txt")) {
    FieldCursor fields(record, build.Errors);
    if (record.Keyword != "variable") {
      fields.Fail(fmt::format("unknown keyword \"{}\" (variables.txt holds \"variable\" lines)", record.Keyword));
      continue;
    }
    auto name = fields.Word("variable name");
    auto type = fields.Word("type (text, flag or number)");
    if (!name || !type) continue;
    auto kind = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& t) { return t.first == *type; });
    if (kind == std::end(kTypes)) {
      fields.Fail(fmt::format("unknown type \"{}\" (text, flag or number)", *type));
      continue;
    }
    Engine::LuaValue initial = kind->second;
    if (fields.HasMore()) {
      auto text = fields.Rest("value");
      auto parsed = ParseAs(kind->second, *text);
      if (!parsed) {
        fields.Fail(fmt::format("{} is {}, not \"{}\"", *name, KindName(kind->second), *text));
        continue;
      }
      initial = *parsed;
    }
    if (!record.Children.empty()) build.Errors.Add(record.Children.front(), "a variable line has no lines of its own");
    // The first definition stands; a repeat is reported and not added.
    if (build.Story.FindVariable(*name)) {
      fields.Fail(fmt::format("variable {} is defined twice", *name));
      continue;
    }
    build.Story.Variables.push_back({*name, initial, PlaceOf(record)});
  }
}

bool IsEntryKeyword(std::string_view keyword) {
  return keyword == "line" || keyword == "response" || keyword == "passthrough";
}

// Fills one conversation by recursion over its records. It keeps references to the build, the
// conversation and the player's name, so all three must outlive it.
class ConversationReader {
 public:
  ConversationReader(ContentBuild& build, ConversationSource& conversation, const std::string& player)
      : _build(build), _conversation(conversation), _player(player) {}

  // Reads an entry (or the root, from the conversation line) and its subtree; its id is the
  // count of entries before it.
  void ReadEntry(const SourceRecord& record, bool root) {
    std::size_t index = _conversation.Entries.size();
    // Reserves the slot before any child is read, so a parent's index is lower than those of its
    // subtree.
    _conversation.Entries.push_back({});
    // The entry is built in a local and moved into its slot at the end, because children append to
    // Entries and a reference into the vector could dangle after it grows.
    EntrySource entry;
    entry.Id = static_cast<int>(index);
    entry.At = PlaceOf(record);
    // By default the conversation's actor speaks to the player. A response swaps the two, and a
    // line may name another speaker while the player stays the conversant.
    entry.Actor = _conversation.Actor;
    entry.Conversant = _player;
    if (root) {
      entry.Title = "START";
    } else {
      FieldCursor fields(record, _build.Errors);
      if (record.Keyword == "response") {
        entry.Actor = _player;
        entry.Conversant = _conversation.Actor;
      } else if (record.Keyword == "line" && fields.HasMore()) {
        if (auto actor = fields.Word("actor")) entry.Actor = *actor;
      }
      fields.End();
    }
    for (const SourceRecord& line : record.Children) {
      if (IsEntryKeyword(line.Keyword)) {
        // The child takes the next free index, so the link is noted before the recursion. With
        // line A holding response B, followed by line C, the ids are root 0, A 1, B 2, C 3; the
        // root links to 1 and 3, A to 2.
        entry.Links.push_back(static_cast<int>(_conversation.Entries.size()));
        ReadEntry(line, false);
        continue;
      }
      FieldCursor fields(line, _build.Errors);
      if (!line.Children.empty()) _build.Errors.Add(line.Children.front(), "only entries hold lines of their own");
      // Scripts may be given several times and also on the root, unlike the condition, title and
      // text lines below. Each keeps its own place for error messages.
      if (line.Keyword == "script") {
        if (auto code = fields.Rest("Lua code")) entry.ScriptLines.emplace_back(PlaceOf(line), *code);
      } else if (line.Keyword == "condition" && !root) {
        if (!entry.Conditions.empty()) fields.Fail("an entry has one condition");
        else if (auto code = fields.Rest("Lua condition")) entry.Conditions = *code, entry.ConditionsAt = PlaceOf(line);
      } else if (line.Keyword == "title" && !root) {
        if (auto title = fields.Rest("title")) entry.Title = *title;
      } else if ((line.Keyword == "text" || line.Keyword == "menu") && !root) {
        auto locale = fields.Word("locale");
        auto text = fields.Rest("text");
        if (locale && text) AddLocaleText(line.Keyword == "text" ? entry.Text : entry.MenuText, *locale, *text, line,
                                          _build.Errors);
      } else {
        fields.Fail(fmt::format("unknown keyword \"{}\" in {}", line.Keyword, root ? "a conversation" : "an entry"));
      }
    }
    // Joined with one newline between them, so line n of Script is ScriptLines[n - 1]. StoryChecks
    // relies on this to turn a Lua line number into a source line.
    for (const auto& [place, code] : entry.ScriptLines) entry.Script += (entry.Script.empty() ? "" : "\n") + code;
    if (!root) CheckTexts(record, entry);
    _conversation.Entries[index] = std::move(entry);
  }

 private:
  // Which texts an entry may have depends on its keyword: a passthrough has none, a response has
  // menu text and optionally spoken text, a line has spoken text only.
  void CheckTexts(const SourceRecord& record, EntrySource& entry) {
    std::string what = fmt::format("the {} of line {}", record.Keyword, record.Line);
    if (record.Keyword == "passthrough") {
      if (!entry.Text.empty() || !entry.MenuText.empty()) _build.Errors.Add(record, "a passthrough has no texts");
      return;
    }
    if (record.Keyword == "response") {
      CompleteLocaleTexts(entry.MenuText, record, "the response", _build.Errors);
      // Completed only when at least one locale was given, so a response without spoken text
      // raises no complaint about it.
      if (!entry.Text.empty()) CompleteLocaleTexts(entry.Text, record, "the response", _build.Errors);
      return;
    }
    if (!entry.MenuText.empty()) _build.Errors.Add(record, "a line has no menu text (responses do)");
    CompleteLocaleTexts(entry.Text, record, "the line", _build.Errors);
  }

  ContentBuild& _build;
  ConversationSource& _conversation;
  const std::string& _player;
};

void ReadConversations(ContentBuild& build) {
  // Stays empty when no actor is marked as the player; ReadCast has then already dealt with the
  // count.
  std::string player;
  for (const ActorSource& actor : build.Story.Actors) {
    if (actor.IsPlayer) player = actor.Name;
  }
  auto files = build.SourcesUnder("conversations");
  if (files.empty()) build.Errors.Add("conversations/", 0, "no conversation sources");
  for (const SourceFile* file : files) {
    for (const SourceRecord& record : file->Records) {
      FieldCursor fields(record, build.Errors);
      if (record.Keyword != "conversation") {
        fields.Fail(fmt::format("unknown keyword \"{}\" (a conversation file holds \"conversation\" blocks)",
                                record.Keyword));
        continue;
      }
      auto title = fields.Word("title");
      auto actor = fields.Word("actor");
      if (!title || !actor || !fields.End()) continue;
      // The search covers conversations from earlier files too, so titles are unique across the
      // whole folder.
      if (build.Story.FindConversation(*title)) {
        build.Errors.Add(record, fmt::format("conversation {} is defined twice", *title));
        continue;
      }
      ConversationSource conversation;
      conversation.Title = *title;
      conversation.Id = static_cast<int>(build.Story.Conversations.size()) + 1;
      conversation.Actor = *actor;
      conversation.Conversant = player;
      conversation.At = PlaceOf(record);
      // The conversation's own record is read as the root entry, so its scripts and top-level
      // entries hang from entry 0.
      ConversationReader(build, conversation, player).ReadEntry(record, true);
      build.Story.Conversations.push_back(std::move(conversation));
    }
  }
}

}  // namespace

// ReadConversations must follow ReadCast, whose actors give it the player's name. Items and
// variables depend on neither.
void ReadStory(ContentBuild& build) {
  ReadCast(build);
  ReadItems(build);
  ReadVariables(build);
  ReadConversations(build);
}

}  // namespace Tools::Content
