/*
 * Turns the story model into one JSON document and hands it to the build as a single output.
 * Actors, items, variables and conversations are each built as an array in model order, with names
 * of speakers resolved to actor ids on the way. The JSON type keeps keys in insertion order, so
 * the same story gives the same bytes and the file on disk is left alone. It reads build.Story, so
 * the stage that fills that must run first.
 */
#include "tools/halfday-content/DialogueDatabaseWriter.h"

#include <nlohmann/json.hpp>

#include <variant>

namespace Tools::Content {

namespace {

using Json = nlohmann::ordered_json;

// Visits the variant inside the Lua value: the empty alternative becomes null and the others
// convert directly. The explicit return type is needed because the branches return different
// types.
Json ValueJson(const Engine::LuaValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return nullptr;
        else return v;
      },
      value.Raw());
}

Json FieldsJson(const NamedValues& fields) {
  Json object = Json::object();
  for (const auto& [name, value] : fields) object[name] = ValueJson(value);
  return object;
}

// Walks kLocales rather than the map, so the key order is fixed by that list. A locale without a
// text gets no key at all, not an empty string.
Json TextJson(const LocaleTexts& texts) {
  Json object = Json::object();
  for (std::string_view locale : kLocales) {
    auto it = texts.find(std::string(locale));
    if (it != texts.end()) object[locale == "en" ? "" : std::string(locale)] = it->second;
  }
  return object;
}

// A name that matches no actor, an empty one included, gives id 0 and adds no error here.
int ActorId(const StorySource& story, const std::string& name) {
  const ActorSource* actor = story.FindActor(name);
  return actor ? actor->Id : 0;
}

}  // namespace

void WriteDialogueDatabase(ContentBuild& build) {
  const StorySource& story = build.Story;
  Json document = {{"version", 1}};
  Json actors = Json::array();
  for (const ActorSource& actor : story.Actors) {
    Json json = {{"id", actor.Id}, {"name", actor.Name}, {"portrait", actor.Portrait}, {"fields", FieldsJson(actor.Fields)}};
    if (actor.IsPlayer) json["isPlayer"] = true;
    actors.push_back(std::move(json));
  }
  document["actors"] = std::move(actors);
  Json items = Json::array();
  for (const ItemSource& item : story.Items)
    items.push_back({{"id", item.Id}, {"name", item.Name}, {"fields", FieldsJson(item.Fields)}});
  document["items"] = std::move(items);
  Json variables = Json::array();
  for (const VariableSource& variable : story.Variables)
    variables.push_back({{"name", variable.Name}, {"initial", ValueJson(variable.Initial)}});
  document["variables"] = std::move(variables);
  document["textTables"] = Json::object();
  Json conversations = Json::array();
  for (const ConversationSource& conversation : story.Conversations) {
    Json entries = Json::array();
    for (const EntrySource& entry : conversation.Entries) {
      // Title, texts, conditions and script are left out when empty, while both actor ids and the
      // links array are written for each entry, even if there are no links.
      Json json = {{"id", entry.Id}};
      if (!entry.Title.empty()) json["title"] = entry.Title;
      json["actorId"] = ActorId(story, entry.Actor);
      json["conversantId"] = ActorId(story, entry.Conversant);
      if (!entry.Text.empty()) json["text"] = TextJson(entry.Text);
      if (!entry.MenuText.empty()) json["menuText"] = TextJson(entry.MenuText);
      if (!entry.Conditions.empty()) json["conditions"] = entry.Conditions;
      if (!entry.Script.empty()) json["script"] = entry.Script;
      Json links = Json::array();
      for (int link : entry.Links) links.push_back({{"entryId", link}});
      json["links"] = std::move(links);
      entries.push_back(std::move(json));
    }
    conversations.push_back({{"id", conversation.Id},
                             {"title", conversation.Title},
                             {"actorId", ActorId(story, conversation.Actor)},
                             {"conversantId", ActorId(story, conversation.Conversant)},
                             {"entries", std::move(entries)}});
  }
  document["conversations"] = std::move(conversations);
  build.Output("dialogue/story.json", document.dump(1) + "\n");
}

}  // namespace Tools::Content
