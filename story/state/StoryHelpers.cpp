/*
 * Small components that turn scene data and button presses into story effects. DialogueLuaScript
 * parses its two authored lists when the fields are set, and writes them to StoryStore later, when
 * its Update methods are called. EventCaller publishes hub events; its ToMainMenu raises the same
 * event that makes DialogSystemObserver destroy its object. Malformed scene data is reported by
 * throwing SceneDataError with the list name and index.
 */
#include "story/state/StoryHelpers.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/Log.h"
#include "story/state/StoryStore.h"

#include <nlohmann/json.hpp>

namespace Halfday {

namespace {
// A scene-data value as a story value: a flag, integer, float or text; anything else refused.
Engine::LuaValue ToLuaValue(const nlohmann::json& j, const std::string& where) {
  // The JSON type decides the story type: 2 stays an integer, while 2.0 becomes a float. Null,
  // lists and objects fall through to the throw.
  if (j.is_boolean()) return Engine::LuaValue(j.get<bool>());
  if (j.is_number_integer()) return Engine::LuaValue(j.get<std::int64_t>());
  if (j.is_number_float()) return Engine::LuaValue(j.get<double>());
  if (j.is_string()) return Engine::LuaValue(j.get<std::string>());
  throw Engine::SceneDataError(where + ": Value must be a flag, a number or a text");
}

std::string Text(const nlohmann::json& entry, const char* key, const std::string& where) {
  // The checks run left to right, so the key is looked up only in an object that has it; indexing
  // a const JSON object with a missing key is undefined.
  if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string())
    throw Engine::SceneDataError(where + ": expected a text " + key);
  return entry[key].get<std::string>();
}

const nlohmann::json& ValueOf(const nlohmann::json& entry, const std::string& where) {
  if (!entry.contains("Value")) throw Engine::SceneDataError(where + ": missing Value");
  return entry["Value"];
}
}  // namespace

void DialogSystemObserver::FirstFrame() {
  GamePlayEvents::OnToMainMenu().Subscribe([this](Engine::Unit) { DestroyOnce(); }).AddTo(*this);
  GamePlayEvents::OnDestroyDialogueManager().Subscribe([this](Engine::Unit) { DestroyOnce(); }).AddTo(*this);
}

void DialogSystemObserver::DestroyOnce() {
  // Both events can arrive before the object is gone; the flag lets the first one through and
  // makes later ones do nothing.
  if (_destroying) return;
  _destroying = true;
  Engine::GameObject::Destroy(OwnerRef());
}

void DialogueLuaScript::DescribeFields(Engine::FieldList<DialogueLuaScript>& f) {
  // The getter gives an empty list, so reading this property does not return the authored entries;
  // only setting it carries data.
  f.AddProperty<nlohmann::json>(
       "_variableFieldList", [](const DialogueLuaScript&) { return nlohmann::json::array(); },
       [](DialogueLuaScript& c, nlohmann::json j) {
         if (!j.is_array()) throw Engine::SceneDataError("_variableFieldList: expected a list");
         // Setting replaces the old entries. A bad entry throws part-way, leaving those before it
         // in the list.
         c._variableFieldList.clear();
         for (std::size_t i = 0; i < j.size(); ++i) {
           // The second entry is reported as "_variableFieldList[1]", counting from zero.
           std::string where = "_variableFieldList[" + std::to_string(i) + "]";
           c._variableFieldList.push_back({Text(j[i], "VariableName", where), ToLuaValue(ValueOf(j[i], where), where)});
         }
       })
      .AddProperty<nlohmann::json>(
          "_actorFieldList", [](const DialogueLuaScript&) { return nlohmann::json::array(); },
          [](DialogueLuaScript& c, nlohmann::json j) {
            if (!j.is_array()) throw Engine::SceneDataError("_actorFieldList: expected a list");
            c._actorFieldList.clear();
            for (std::size_t i = 0; i < j.size(); ++i) {
              std::string where = "_actorFieldList[" + std::to_string(i) + "]";
              c._actorFieldList.push_back({Text(j[i], "ActorName", where), Text(j[i], "FieldName", where),
                                           ToLuaValue(ValueOf(j[i], where), where)});
            }
          });
}

void DialogueLuaScript::UpdateVariableFields() {
  Engine::Log::Info("UpdateVariableFields");
  // Written in list order, so of two entries with the same name the later one is written last.
  for (const auto& v : _variableFieldList) {
    Engine::Log::Info(" name {} ,value {} ", v.VariableName, v.Value.Describe());
    StoryStore::SetVariable(v.VariableName, v.Value);
  }
}

void DialogueLuaScript::UpdateActorFields() {
  Engine::Log::Info("UpdateActorFields");
  for (const auto& a : _actorFieldList) {
    Engine::Log::Info(" name {} ,value {} ", a.ActorName, a.Value.Describe());
    StoryStore::SetActorField(a.ActorName, a.FieldName, a.Value);
  }
}

void EventCaller::OpenTimelineMode() {
  Engine::Log::Info("OpenTimelineMode  ---------------->");
  GamePlayEvents::OnOpenGameTimeline().OnNext();
}
void EventCaller::OnPlayAgain() { GamePlayEvents::OnPlayAgain().OnNext(); }
void EventCaller::ToMainMenu() { GamePlayEvents::OnToMainMenu().OnNext(); }

void CharaceterTimelineManager::CreateDefaultCharacterTimeline() {
  // Drops what was gathered before and leaves the six actors present, each with an empty list.
  CharacterTimeline.clear();
  for (const char* actor : {"Teyra", "Volmarin", "Ossic", "Main", "Mireva", "Daska"}) CharacterTimeline[actor] = {};
}

}  // namespace Halfday
