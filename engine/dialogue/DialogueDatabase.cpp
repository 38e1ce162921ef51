/*
 * Turns the JSON text of a dialogue database into a checked object that can be queried. LoadFile
 * reads the bytes and hands them to Parse, which builds the lists in a local object and returns it
 * only once the whole document has passed. The same pass over actors, items and variables fills
 * the initial store values, so the two agree. Later lists lean on earlier ones: conversations are
 * checked against the actor ids, and links against the finished conversations. The Find methods
 * are linear searches that return pointers into the database's own vectors, or null.
 */
#include "engine/dialogue/DialogueDatabase.h"

#include "engine/dialogue/StoreValuesJson.h"
#include "engine/kernel/JsonRead.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace Engine {

namespace {

using Json::Cursor;

// std::tolower is undefined for negative values, so each byte passes through unsigned char first.
// "zh-Hant" becomes "zh-hant".
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

FieldMap ReadFields(const Cursor& owner) {
  auto found = owner.Find("fields");
  return found ? ReadStoreFields(*found) : FieldMap{};
}

// Codes are stored in lower case because SelectLanguage looks them up that way. Keys that differ
// only in case fall together, and the one read last wins.
LocalizedText ReadLocalized(const Cursor& texts) {
  LocalizedText text;
  for (auto [language, value] : texts.Members()) text[Lower(language)] = value.AsString();
  return text;
}

LocalizedText ReadLocalized(const Cursor& owner, std::string_view name) {
  auto found = owner.Find(name);
  return found ? ReadLocalized(*found) : LocalizedText{};
}

// The elements of an optional list member, each an object.
template <typename F>
void ForEachObject(const Cursor& owner, std::string_view name, F&& read) {
  // An absent list counts as an empty one, so the caller's reading step simply does not run.
  auto list = owner.Find(name);
  if (!list) return;
  for (auto element : list->Elements()) read(element.ExpectObject());
}

}  // namespace

// A translation that is present but empty still counts as found and hides the default. With {"":
// "Hello", "th": "X"}, "TH" gives "X" and "en" gives "Hello".
std::string SelectLanguage(const LocalizedText& text, std::string_view language) {
  if (auto it = text.find(Lower(language)); it != text.end()) return it->second;
  if (auto it = text.find(""); it != text.end()) return it->second;
  return {};
}

const DialogueEntry* DialogueConversation::FindEntry(int id) const {
  for (const auto& entry : Entries)
    if (entry.Id == id) return &entry;
  return nullptr;
}

std::optional<DialogueDatabase> DialogueDatabase::LoadFile(const std::filesystem::path& path, std::string* error) {
  // Binary mode keeps the bytes as they are on disk, with no line-end translation before the
  // parser sees them.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = fmt::format("dialogue database {}: cannot be read", path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path.string(), error);
}

// Works in two stages with separate messages: first the text must be valid JSON, then its content
// must follow the database rules. The first fault ends the load, and error may be null when the
// caller wants no reason.
std::optional<DialogueDatabase> DialogueDatabase::Parse(std::string_view text, const std::string& source,
                                                        std::string* error) {
  nlohmann::json document;
  try {
    document = Json::Parse(text, source);
  } catch (const Json::ReadError& e) {
    if (error) *error = fmt::format("dialogue database does not parse: {}", e.what());
    return std::nullopt;
  }
  // A lambda, so the reading steps reach the private members.
  auto read = [&]() -> DialogueDatabase {
    Cursor root(document);
    DialogueDatabase db;
    root.ExpectObject();
    // Checked before the lists are read, so a file of another version is refused for its version
    // and not for some later difference in layout.
    if (root.Get<int>("version") != 1) root.Member("version").Fail("unknown version (expected 1)");

    // actorIds stays filled until the end, since conversations and entries are checked against it.
    // names serves one list at a time and is cleared between them, so an item may share its name
    // with an actor.
    std::set<int> actorIds;
    std::set<std::string> names;
    ForEachObject(root, "actors", [&](const Cursor& j) {
      DialogueActor actor;
      actor.Name = j.String("name");
      actor.Id = j.Get<int>("id");
      actor.IsPlayer = j.Bool("isPlayer", false);
      actor.Portrait = j.String("portrait", {});
      actor.Fields = ReadFields(j);
      if (actor.Name.empty()) j.Fail("an actor has an empty name");
      if (!actorIds.insert(actor.Id).second)
        j.Fail(fmt::format("actor \"{}\": actor id {} is used twice", actor.Name, actor.Id));
      if (!names.insert(actor.Name).second) j.Fail(fmt::format("actor \"{}\" is defined twice", actor.Name));
      // The fields are copied into the initial store before the actor is moved into the list;
      // after the move they could no longer be read from it.
      db._initial.Actors[actor.Name] = actor.Fields;
      db._actors.push_back(std::move(actor));
    });
    names.clear();
    ForEachObject(root, "items", [&](const Cursor& j) {
      DialogueItem item;
      item.Name = j.String("name");
      item.Id = j.Get<int>("id", 0);
      item.Fields = ReadFields(j);
      if (item.Name.empty()) j.Fail("an item has an empty name");
      if (!names.insert(item.Name).second) j.Fail(fmt::format("item \"{}\" is defined twice", item.Name));
      db._initial.Items[item.Name] = item.Fields;
      db._items.push_back(std::move(item));
    });
    names.clear();
    ForEachObject(root, "variables", [&](const Cursor& j) {
      DialogueVariable variable;
      variable.Name = j.String("name");
      variable.Initial = ReadStoreValue(j.Member("initial"));
      if (variable.Name.empty()) j.Fail("a variable has an empty name");
      if (!names.insert(variable.Name).second) j.Fail(fmt::format("variable \"{}\" is defined twice", variable.Name));
      db._initial.Variables[variable.Name] = variable.Initial;
      db._variables.push_back(std::move(variable));
    });
    if (auto tables = root.Find("textTables")) {
      for (auto [tableName, table] : tables->Members()) {
        // The reference creates the table even when it has no keys; a lookup in such a table still
        // reports a missing key.
        auto& keys = db._textTables[std::string(tableName)];
        for (auto [key, texts] : table.Members()) keys[std::string(key)] = ReadLocalized(texts);
      }
    }

    std::set<int> conversationIds;
    names.clear();
    ForEachObject(root, "conversations", [&](const Cursor& j) {
      DialogueConversation conversation;
      conversation.Title = j.String("title");
      std::string where = fmt::format("conversation \"{}\"", conversation.Title);
      conversation.Id = j.Get<int>("id");
      conversation.ActorId = j.Get<int>("actorId", 0);
      conversation.ConversantId = j.Get<int>("conversantId", 0);
      // Conversations can be found by id or by title, so both must be unique for either search to
      // have a single answer.
      if (!conversationIds.insert(conversation.Id).second)
        j.Fail(fmt::format("{}: conversation id {} is used twice", where, conversation.Id));
      if (!names.insert(conversation.Title).second) j.Fail(where + " is defined twice");
      std::set<int> entryIds;
      Cursor entries = j.Member("entries");
      for (auto e : entries.Elements()) {
        e.ExpectObject();
        DialogueEntry entry;
        // Copied down from the conversation so that an entry on its own tells which conversation
        // it belongs to; entry ids are unique only within one conversation.
        entry.ConversationId = conversation.Id;
        entry.Id = e.Get<int>("id");
        entry.Title = e.String("title", {});
        entry.Fields = ReadFields(e);
        entry.ActorId = e.Get<int>("actorId", 0);
        entry.ConversantId = e.Get<int>("conversantId", 0);
        entry.Text = ReadLocalized(e, "text");
        entry.MenuText = ReadLocalized(e, "menuText");
        entry.Conditions = e.String("conditions", {});
        entry.Script = e.String("script", {});
        ForEachObject(e, "links", [&](const Cursor& l) {
          DialogueLink link;
          // A link without a conversation stays in its own: {"entryId": 1} inside conversation 7
          // leads to entry 1 of conversation 7.
          link.ConversationId = l.Get<int>("conversationId", conversation.Id);
          link.EntryId = l.Get<int>("entryId");
          link.Priority = l.Get<int>("priority", 2);
          // The default of 2 is in range, so this branch is reached only when the member is
          // present, and Member can name it in the failure.
          if (link.Priority < 0 || link.Priority > 5) l.Member("priority").Fail("a link priority is not 0 to 5");
          entry.Links.push_back(link);
        });
        if (!entryIds.insert(entry.Id).second) e.Fail(fmt::format("{}: entry id {} is used twice", where, entry.Id));
        // Id 0 stands for no actor given and passes unchecked; any other id must come from the
        // actor list read above.
        for (int actor : {entry.ActorId, entry.ConversantId})
          if (actor != 0 && !actorIds.count(actor))
            e.Fail(fmt::format("{} entry {} names missing actor {}", where, entry.Id, actor));
        conversation.Entries.push_back(std::move(entry));
      }
      // Entry 0 may stand anywhere in the list, so its presence can be judged only after all
      // entries are read.
      if (!entryIds.count(0)) j.Fail(where + " has no root entry (id 0)");
      for (int actor : {conversation.ActorId, conversation.ConversantId})
        if (actor != 0 && !actorIds.count(actor)) j.Fail(fmt::format("{} names missing actor {}", where, actor));
      db._conversations.push_back(std::move(conversation));
    });
    // Links wait until every conversation is loaded because they may point forward: a link in
    // conversation 1 to entry 0 of conversation 2 could not be resolved while conversation 1 was
    // being read.
    for (const auto& conversation : db._conversations)
      for (const auto& entry : conversation.Entries)
        for (const auto& link : entry.Links)
          if (!db.FindEntry(link.ConversationId, link.EntryId))
            throw Json::ReadError(fmt::format("conversation \"{}\" entry {} links to missing entry {} of conversation {}",
                                              conversation.Title, entry.Id, link.EntryId, link.ConversationId));
    return db;
  };
  try {
    // db is local to the lambda, so a failure part way through discards it whole and the caller
    // gets nullopt, not a partly filled database.
    return Json::Checked(read);
  } catch (const Json::ReadError& e) {
    if (error) *error = fmt::format("dialogue database {} refused: {}", source, e.what());
    return std::nullopt;
  }
}

const DialogueActor* DialogueDatabase::FindActor(int id) const {
  for (const auto& a : _actors)
    if (a.Id == id) return &a;
  return nullptr;
}

// Names are compared exactly, including case, unlike language codes.
const DialogueActor* DialogueDatabase::FindActor(std::string_view name) const {
  for (const auto& a : _actors)
    if (a.Name == name) return &a;
  return nullptr;
}

const DialogueConversation* DialogueDatabase::FindConversation(std::string_view title) const {
  for (const auto& c : _conversations)
    if (c.Title == title) return &c;
  return nullptr;
}

const DialogueConversation* DialogueDatabase::FindConversation(int id) const {
  for (const auto& c : _conversations)
    if (c.Id == id) return &c;
  return nullptr;
}

const DialogueEntry* DialogueDatabase::FindEntry(int conversationId, int entryId) const {
  const auto* conversation = FindConversation(conversationId);
  return conversation ? conversation->FindEntry(entryId) : nullptr;
}

// An entry whose actor id matches no actor, as with the default 0 when no actor has that id, is
// treated as not the player's.
bool DialogueDatabase::IsPlayerEntry(const DialogueEntry& entry) const {
  const auto* actor = FindActor(entry.ActorId);
  return actor && actor->IsPlayer;
}

// nullopt means the table or key is missing. A key that exists without a text for the language or
// a default gives an empty string instead.
std::optional<std::string> DialogueDatabase::TextTableEntry(std::string_view table, std::string_view key,
                                                            std::string_view language) const {
  auto t = _textTables.find(table);
  if (t == _textTables.end()) return std::nullopt;
  // The outer map has a transparent comparator and takes the string_view directly; the inner map
  // does not, so the key needs a std::string.
  auto k = t->second.find(std::string(key));
  if (k == t->second.end()) return std::nullopt;
  return SelectLanguage(k->second, language);
}

}  // namespace Engine
