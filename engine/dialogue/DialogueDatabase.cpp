#include "engine/dialogue/DialogueDatabase.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace Engine {

namespace {

using Json = nlohmann::json;

struct Refused {
  std::string reason;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

const Json* Member(const Json& j, const char* name) {
  auto it = j.find(name);
  return it == j.end() ? nullptr : &*it;
}

int ReadInt(const Json& j, const char* name, const std::string& where, std::optional<int> fallback = std::nullopt) {
  const Json* v = Member(j, name);
  if (!v) {
    if (fallback) return *fallback;
    throw Refused{fmt::format("{} has no \"{}\"", where, name)};
  }
  if (!v->is_number_integer()) throw Refused{fmt::format("{}: \"{}\" is not an integer", where, name)};
  auto value = v->get<std::int64_t>();
  if (value < -2147483648LL || value > 2147483647LL) throw Refused{fmt::format("{}: \"{}\" is out of range", where, name)};
  return static_cast<int>(value);
}

std::string ReadText(const Json& j, const char* name, const std::string& where, bool required = false) {
  const Json* v = Member(j, name);
  if (!v) {
    if (required) throw Refused{fmt::format("{} has no \"{}\"", where, name)};
    return {};
  }
  if (!v->is_string()) throw Refused{fmt::format("{}: \"{}\" is not text", where, name)};
  return v->get<std::string>();
}

bool ReadBool(const Json& j, const char* name, const std::string& where) {
  const Json* v = Member(j, name);
  if (!v) return false;
  if (!v->is_boolean()) throw Refused{fmt::format("{}: \"{}\" is not true or false", where, name)};
  return v->get<bool>();
}

LuaValue ReadLeaf(const Json& j, const std::string& where) {
  switch (j.type()) {
    case Json::value_t::boolean:
      return LuaValue(j.get<bool>());
    case Json::value_t::number_integer:
      return LuaValue(j.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        throw Refused{fmt::format("{} is out of the integer range", where)};
      return LuaValue(static_cast<std::int64_t>(j.get<std::uint64_t>()));
    case Json::value_t::number_float:
      return LuaValue(j.get<double>());
    case Json::value_t::string:
      return LuaValue(j.get<std::string>());
    default:
      throw Refused{fmt::format("{} is not a flag, integer, float or text", where)};
  }
}

FieldMap ReadFields(const Json& j, const std::string& where) {
  FieldMap fields;
  const Json* v = Member(j, "fields");
  if (!v) return fields;
  if (!v->is_object()) throw Refused{fmt::format("{}: \"fields\" is not an object", where)};
  for (const auto& [name, value] : v->items()) fields.emplace(name, ReadLeaf(value, fmt::format("{} field \"{}\"", where, name)));
  return fields;
}

LocalizedText ReadLocalized(const Json& j, const char* name, const std::string& where) {
  LocalizedText text;
  const Json* v = Member(j, name);
  if (!v) return text;
  if (!v->is_object()) throw Refused{fmt::format("{}: \"{}\" is not an object of texts by language", where, name)};
  for (const auto& [language, value] : v->items()) {
    if (!value.is_string()) throw Refused{fmt::format("{}: \"{}\" for \"{}\" is not text", where, name, language)};
    text[Lower(language)] = value.get<std::string>();
  }
  return text;
}

const Json& ReadArray(const Json& root, const char* name) {
  static const Json empty = Json::array();
  const Json* v = Member(root, name);
  if (!v) return empty;
  if (!v->is_array()) throw Refused{fmt::format("\"{}\" is not a list", name)};
  return *v;
}

void RequireObject(const Json& j, const std::string& where) {
  if (!j.is_object()) throw Refused{fmt::format("{} is not an object", where)};
}

}  // namespace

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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = fmt::format("dialogue database {}: cannot be read", path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path.string(), error);
}

std::optional<DialogueDatabase> DialogueDatabase::Parse(std::string_view text, const std::string& source,
                                                        std::string* error) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    if (error) *error = fmt::format("dialogue database {} does not parse: {}", source, e.what());
    return std::nullopt;
  }
  DialogueDatabase db;
  try {
    RequireObject(root, "the file");
    if (ReadInt(root, "version", "the file") != 1) throw Refused{"unknown \"version\" (expected 1)"};

    std::set<int> actorIds;
    std::set<std::string> names;
    for (const auto& j : ReadArray(root, "actors")) {
      RequireObject(j, "an actor");
      DialogueActor actor;
      actor.Name = ReadText(j, "name", "an actor", true);
      std::string where = fmt::format("actor \"{}\"", actor.Name);
      actor.Id = ReadInt(j, "id", where);
      actor.IsPlayer = ReadBool(j, "isPlayer", where);
      actor.Portrait = ReadText(j, "portrait", where);
      actor.Fields = ReadFields(j, where);
      if (actor.Name.empty()) throw Refused{"an actor has an empty name"};
      if (!actorIds.insert(actor.Id).second) throw Refused{fmt::format("{}: actor id {} is used twice", where, actor.Id)};
      if (!names.insert(actor.Name).second) throw Refused{fmt::format("{} is defined twice", where)};
      db._initial.Actors[actor.Name] = actor.Fields;
      db._actors.push_back(std::move(actor));
    }
    names.clear();
    for (const auto& j : ReadArray(root, "items")) {
      RequireObject(j, "an item");
      DialogueItem item;
      item.Name = ReadText(j, "name", "an item", true);
      std::string where = fmt::format("item \"{}\"", item.Name);
      item.Id = ReadInt(j, "id", where, 0);
      item.Fields = ReadFields(j, where);
      if (item.Name.empty()) throw Refused{"an item has an empty name"};
      if (!names.insert(item.Name).second) throw Refused{fmt::format("{} is defined twice", where)};
      db._initial.Items[item.Name] = item.Fields;
      db._items.push_back(std::move(item));
    }
    names.clear();
    for (const auto& j : ReadArray(root, "variables")) {
      RequireObject(j, "a variable");
      DialogueVariable variable;
      variable.Name = ReadText(j, "name", "a variable", true);
      std::string where = fmt::format("variable \"{}\"", variable.Name);
      const Json* initial = Member(j, "initial");
      if (!initial) throw Refused{fmt::format("{} has no \"initial\"", where)};
      variable.Initial = ReadLeaf(*initial, where + " initial value");
      if (variable.Name.empty()) throw Refused{"a variable has an empty name"};
      if (!names.insert(variable.Name).second) throw Refused{fmt::format("{} is defined twice", where)};
      db._initial.Variables[variable.Name] = variable.Initial;
      db._variables.push_back(std::move(variable));
    }
    if (const Json* tables = Member(root, "textTables")) {
      RequireObject(*tables, "\"textTables\"");
      for (const auto& [tableName, table] : tables->items()) {
        std::string where = fmt::format("text table \"{}\"", tableName);
        RequireObject(table, where);
        auto& keys = db._textTables[tableName];
        for (const auto& [key, texts] : table.items()) {
          Json holder = {{"text", texts}};
          keys[key] = ReadLocalized(holder, "text", fmt::format("{} key \"{}\"", where, key));
        }
      }
    }

    std::set<int> conversationIds;
    names.clear();
    for (const auto& j : ReadArray(root, "conversations")) {
      RequireObject(j, "a conversation");
      DialogueConversation conversation;
      conversation.Title = ReadText(j, "title", "a conversation", true);
      std::string where = fmt::format("conversation \"{}\"", conversation.Title);
      conversation.Id = ReadInt(j, "id", where);
      conversation.ActorId = ReadInt(j, "actorId", where, 0);
      conversation.ConversantId = ReadInt(j, "conversantId", where, 0);
      if (!conversationIds.insert(conversation.Id).second)
        throw Refused{fmt::format("{}: conversation id {} is used twice", where, conversation.Id)};
      if (!names.insert(conversation.Title).second) throw Refused{fmt::format("{} is defined twice", where)};
      const Json* entries = Member(j, "entries");
      if (!entries || !entries->is_array()) throw Refused{fmt::format("{} has no list of \"entries\"", where)};
      std::set<int> entryIds;
      for (const auto& e : *entries) {
        RequireObject(e, where + ": an entry");
        DialogueEntry entry;
        entry.ConversationId = conversation.Id;
        entry.Id = ReadInt(e, "id", where + ": an entry");
        std::string at = fmt::format("{} entry {}", where, entry.Id);
        entry.Title = ReadText(e, "title", at);
        entry.Fields = ReadFields(e, at);
        entry.ActorId = ReadInt(e, "actorId", at, 0);
        entry.ConversantId = ReadInt(e, "conversantId", at, 0);
        entry.Text = ReadLocalized(e, "text", at);
        entry.MenuText = ReadLocalized(e, "menuText", at);
        entry.Conditions = ReadText(e, "conditions", at);
        entry.Script = ReadText(e, "script", at);
        for (const auto& l : ReadArray(e, "links")) {
          RequireObject(l, at + ": a link");
          DialogueLink link;
          link.ConversationId = ReadInt(l, "conversationId", at + ": a link", conversation.Id);
          link.EntryId = ReadInt(l, "entryId", at + ": a link");
          link.Priority = ReadInt(l, "priority", at + ": a link", 2);
          if (link.Priority < 0 || link.Priority > 5) throw Refused{fmt::format("{}: a link priority is not 0 to 5", at)};
          entry.Links.push_back(link);
        }
        if (!entryIds.insert(entry.Id).second) throw Refused{fmt::format("{}: entry id {} is used twice", where, entry.Id)};
        for (int actor : {entry.ActorId, entry.ConversantId})
          if (actor != 0 && !actorIds.count(actor)) throw Refused{fmt::format("{} names missing actor {}", at, actor)};
        conversation.Entries.push_back(std::move(entry));
      }
      if (!entryIds.count(0)) throw Refused{fmt::format("{} has no root entry (id 0)", where)};
      for (int actor : {conversation.ActorId, conversation.ConversantId})
        if (actor != 0 && !actorIds.count(actor)) throw Refused{fmt::format("{} names missing actor {}", where, actor)};
      db._conversations.push_back(std::move(conversation));
    }
    for (const auto& conversation : db._conversations)
      for (const auto& entry : conversation.Entries)
        for (const auto& link : entry.Links)
          if (!db.FindEntry(link.ConversationId, link.EntryId))
            throw Refused{fmt::format("conversation \"{}\" entry {} links to missing entry {} of conversation {}",
                                      conversation.Title, entry.Id, link.EntryId, link.ConversationId)};
  } catch (const Refused& refused) {
    if (error) *error = fmt::format("dialogue database {} refused: {}", source, refused.reason);
    return std::nullopt;
  }
  return db;
}

const DialogueActor* DialogueDatabase::FindActor(int id) const {
  for (const auto& a : _actors)
    if (a.Id == id) return &a;
  return nullptr;
}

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

bool DialogueDatabase::IsPlayerEntry(const DialogueEntry& entry) const {
  const auto* actor = FindActor(entry.ActorId);
  return actor && actor->IsPlayer;
}

std::optional<std::string> DialogueDatabase::TextTableEntry(std::string_view table, std::string_view key,
                                                            std::string_view language) const {
  auto t = _textTables.find(table);
  if (t == _textTables.end()) return std::nullopt;
  auto k = t->second.find(std::string(key));
  if (k == t->second.end()) return std::nullopt;
  return SelectLanguage(k->second, language);
}

}  // namespace Engine
