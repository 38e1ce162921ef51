#pragma once
// The dialogue database: actors, items and variables with typed initial values, text tables
// and conversations. One JSON file (UTF-8) under assets/, validated whole on load:
//
// {
//   "version": 1,
//   "actors": [{"id": 1, "name": "Main", "isPlayer": true, "portrait": "Portrait_Main",
//               "fields": {"Relationship": 0, "IsUnlocked": false, "Room": ""}}],
//   "items": [{"id": 1, "name": "Brain", "fields": {"Amount": 0}}],
//   "variables": [{"name": "DayCount", "initial": 1}, {"name": "Clip", "initial": ""}],
//   "textTables": {"Shop": {"Money": {"": "Money", "th": "..."}}},
//   "conversations": [
//     {"id": 1, "title": "Teyra_Day", "actorId": 2, "conversantId": 1,
//      "entries": [
//        {"id": 0, "title": "START", "links": [{"entryId": 1}]},
//        {"id": 1, "actorId": 2, "conversantId": 1, "text": {"": "Hello", "th": "..."},
//         "conditions": "Variable['DayCount'] > 0", "script": "Variable['Clip'] = 'A'",
//         "fields": {"Sequence": ""},
//         "links": [{"entryId": 2, "priority": 3}, {"conversationId": 2, "entryId": 0}]},
//        {"id": 2, "actorId": 1, "menuText": {"": "Go with her"},
//         "conditions": "(Item['Brain'].Amount >= 125)", "script": "...", "links": []}]}]
// }
//
// Rules: a value's JSON type is its type (flag, integer, float or text; null is refused).
// Ids and names are unique in their list; every conversation has a root entry with id 0;
// every actorId and every link names an existing actor or entry ("conversationId" defaults
// to the link's own conversation; "priority" runs 0 (lowest) to 5 (highest), default 2).
// Text maps are keyed by language code ("" is the default text); codes match in any case.
// An entry whose actor is the player is a response; any other entry is a line.
#include "engine/dialogue/StoreValues.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

using LocalizedText = std::map<std::string, std::string>;

// The text for language (any case), else the default "" text, else empty.
std::string SelectLanguage(const LocalizedText& text, std::string_view language);

struct DialogueLink {
  int ConversationId = 0;
  int EntryId = 0;
  int Priority = 2;
};

struct DialogueEntry {
  int Id = 0;
  int ConversationId = 0;
  std::string Title;
  FieldMap Fields;
  int ActorId = 0;
  int ConversantId = 0;
  LocalizedText Text;
  LocalizedText MenuText;
  std::string Conditions;
  std::string Script;
  std::vector<DialogueLink> Links;
};

struct DialogueConversation {
  int Id = 0;
  std::string Title;
  int ActorId = 0;
  int ConversantId = 0;
  std::vector<DialogueEntry> Entries;

  const DialogueEntry* FindEntry(int id) const;
};

struct DialogueActor {
  int Id = 0;
  std::string Name;
  bool IsPlayer = false;
  std::string Portrait;
  FieldMap Fields;
};

struct DialogueItem {
  int Id = 0;
  std::string Name;
  FieldMap Fields;
};

struct DialogueVariable {
  std::string Name;
  LuaValue Initial;
};

class DialogueDatabase {
 public:
  // nullopt with a reason naming the file and the faulty element.
  static std::optional<DialogueDatabase> Parse(std::string_view text, const std::string& source, std::string* error);
  static std::optional<DialogueDatabase> LoadFile(const std::filesystem::path& path, std::string* error);

  const std::vector<DialogueActor>& Actors() const { return _actors; }
  const std::vector<DialogueItem>& Items() const { return _items; }
  const std::vector<DialogueVariable>& Variables() const { return _variables; }
  const std::vector<DialogueConversation>& Conversations() const { return _conversations; }

  const DialogueActor* FindActor(int id) const;
  const DialogueActor* FindActor(std::string_view name) const;
  const DialogueConversation* FindConversation(std::string_view title) const;
  const DialogueConversation* FindConversation(int id) const;
  const DialogueEntry* FindEntry(int conversationId, int entryId) const;
  bool IsPlayerEntry(const DialogueEntry& entry) const;

  // Text of table/key for language; nullopt when the table or key is missing.
  std::optional<std::string> TextTableEntry(std::string_view table, std::string_view key,
                                            std::string_view language) const;

  // The store as a new game starts it.
  const StoreValues& InitialValues() const { return _initial; }

 private:
  std::vector<DialogueActor> _actors;
  std::vector<DialogueItem> _items;
  std::vector<DialogueVariable> _variables;
  std::vector<DialogueConversation> _conversations;
  std::map<std::string, std::map<std::string, LocalizedText>, std::less<>> _textTables;
  StoreValues _initial;
};

}  // namespace Engine
