#pragma once
// Typed access to the story values in the Lua store, and the authored table from node clip to
// save slot (its order matters for the reverse lookup). One per gameplay scene.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace Halfday {

class DialogueVariableManager : public MonoInstance<DialogueVariableManager> {
  HALFDAY_COMPONENT(DialogueVariableManager, "Halfday::DialogueVariableManager")

 public:
  static void DescribeFields(Engine::FieldList<DialogueVariableManager>& f) {
    f.Add("_nodeClipSaveSlots", &DialogueVariableManager::_nodeClipSaveSlots);
  }

  // Clip and node.
  void ChangeClip(const std::string& clipName);
  std::string GetClipname() const;
  std::string GetDayNode(const std::string& actor, bool isDay) const;
  static std::string GetCurrentActor();
  void GetCharactorData(const std::string& actor) const;

  // Relationships.
  double GetRelationShip(const std::string& actor) const;
  int GetRawRelationShip(const std::string& actor) const;
  int GetTempRelationShip(const std::string& actor) const;

  // Stacks and half.
  int GetSelectedStack() const;
  void AddSelectedStack();
  void ClearSelectedStack();
  int GetDayStack(const std::string& actor, bool isDay) const;
  void AddDayStack(const std::string& actor, bool isDay);
  void ClearDayStack(bool isDay);
  bool GetIsDay() const;
  int GetDayCount() const;
  bool GetCharacterIsDate(const std::string& actor) const;

  // Forced events.
  void SetForceEvent(const std::string& actor, bool isDay);
  std::string GetForceEvent() const;
  bool GetForceEventIsDay() const;
  void RemoveForceEvent();

  // Flags of the run.
  bool IsContinueScene() const;
  void SetContinueScene(bool value);
  static bool HasNewGamePlus();
  static void SetNewGamePlus(bool value);
  static bool IsNewGamePlus();
  void SetIsNewGame(bool value);
  bool GetDateStarted() const;

  // Save slots.
  void SetSaveSlot(int slot);
  void SetSaveSlotFormNodeClip(const std::string& clipName);
  std::string GetClipformSaveSlot(int slot) const;
  static bool CheckSaveSlotHasWatched(int slot);

  // Watched lists (exact entries; names holding "|" are refused).
  bool SurveyWatchedByName(const std::string& name) const;
  void AddSurveyWatched(const std::string& name);
  static bool CheckTimelineHasWatched(const std::string& clipName);
  static void AddTimelineToWatchedList(const std::string& clipName);
  static void ClearTimelineWatchedList();

  void AddListeners() {}
  void OnDialogueInit() {}
  void ResetStatusWithnewGamePlus() {}

  std::vector<std::pair<std::string, int>> _nodeClipSaveSlots;
};

}  // namespace Halfday
