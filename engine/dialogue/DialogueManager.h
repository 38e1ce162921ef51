#pragma once
// The scene object that owns the dialogue system: it opens its database (a path under the
// assets folder) when it wakes, steps the system in its per-frame update with the frame's
// game time, and drops it when destroyed. Instance() is the live system or null; callers
// re-query it every time and never keep the pointer across frames. While it holds a system it
// is the registered dialogue-language setter, so a language switch reaches the dialogue.
#include "engine/dialogue/DialogueSystem.h"
#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <string>

namespace Engine {

class DialogueManager : public Component {
  HALFDAY_COMPONENT(DialogueManager, "Engine.DialogueManager")

 public:
  static void DescribeFields(FieldList<DialogueManager>& fields) { fields.Add("database", &DialogueManager::database); }

  static DialogueSystem* Instance();
  static bool HasInstance() { return Instance() != nullptr; }

  // Opens the database at once (instead of at wake); false (logged) when it is refused.
  bool Open(const std::string& assetPath);
  void Open(DialogueDatabase database, LuaStoreLimits limits = {});
  DialogueSystem* System() { return _system.get(); }

  std::string database;  // path under the assets folder, e.g. "dialogue/story.json"

 protected:
  void Wake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Close();

  class LanguageSetter;

  std::unique_ptr<DialogueSystem> _system;
  std::shared_ptr<LanguageSetter> _languageSetter;
};

}  // namespace Engine
