#pragma once
// Small story components that scene data places and binds to controls.
#include "core/singletons/MonoSingleton.h"
#include "engine/dialogue/LuaValue.h"
#include "engine/kernel/ComponentRegistry.h"

#include <map>
#include <string>
#include <vector>

namespace Halfday {

// Destroys its object (the dialogue system's) on OnToMainMenu or OnDestroyDialogueManager.
class DialogSystemObserver : public Engine::Component {
  HALFDAY_COMPONENT(DialogSystemObserver, "Halfday::DialogSystemObserver")
 protected:
  void FirstFrame() override;

 private:
  void DestroyOnce();
  bool _destroying = false;
};

struct VariableFieldData {
  std::string VariableName;
  Engine::LuaValue Value;
};
struct ActorFieldData {
  std::string ActorName;
  std::string FieldName;
  Engine::LuaValue Value;
};

// Writes authored values into the Lua store, each keeping its type. Scene data:
//   "_variableFieldList": [{"VariableName": "DayCount", "Value": 2}],
//   "_actorFieldList": [{"ActorName": "Teyra", "FieldName": "Room", "Value": "ClassRoom"}]
class DialogueLuaScript : public Engine::Component {
  HALFDAY_COMPONENT(DialogueLuaScript, "Halfday::DialogueLuaScript")
 public:
  static void DescribeFields(Engine::FieldList<DialogueLuaScript>& f);
  void UpdateVariableFields();
  void UpdateActorFields();

  std::vector<VariableFieldData> _variableFieldList;
  std::vector<ActorFieldData> _actorFieldList;
};

// Button targets publishing hub events.
class EventCaller : public Engine::Component {
  HALFDAY_COMPONENT(EventCaller, "Halfday::EventCaller")
 public:
  void OpenTimelineMode();
  void OnPlayAgain();
  void ToMainMenu();
};

class CharaceterTimelineManager : public MonoSingleton<CharaceterTimelineManager> {
  HALFDAY_COMPONENT(CharaceterTimelineManager, "Halfday::CharaceterTimelineManager")
 public:
  void AddListener() {}
  void CreateDefaultCharacterTimeline();
  std::map<std::string, std::vector<std::string>> CharacterTimeline;
};

// Hooks for the response time-out; the time-out itself is the dialogue system's.
class DialogueCustomResponseTimeout : public Engine::Component {
  HALFDAY_COMPONENT(DialogueCustomResponseTimeout, "Halfday::DialogueCustomResponseTimeout")
 public:
  void OnDialogueInit() {}
  void OnTimeout() {}
};

}  // namespace Halfday
