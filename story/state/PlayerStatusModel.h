#pragma once
// Turns the scene's temporary choice values into committed ones at the end of a scene
// (relationship never below 0, statistics never above 250), clears them after the result
// screen and saves 1 s later, and snapshots them at every new clip for the choice feedback.
//
// The result screen's reset may come before the end-of-day commit: a commit is pending from
// OnOpenGameResult, a reset that comes first commits, and that scene's OnEndOfDay then skips.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halfday {

// The authored actor list whose temporary relationships are reset.
class DialogueActorSO : public Engine::Component {
  HALFDAY_COMPONENT(DialogueActorSO, "Halfday::DialogueActorSO")
 public:
  static void DescribeFields(Engine::FieldList<DialogueActorSO>& f) { f.Add("ActorNames", &DialogueActorSO::ActorNames); }
  std::vector<std::string> ActorNames;
};

struct TempStatusData {
  int Brain = 0;
  int Body = 0;
  int Heart = 0;
  int Sense = 0;
};

struct GameTempData {
  std::map<std::string, int> TempRelationShipCollection;
  Halfday::TempStatusData TempStatusData;
};

// What the choice-feedback popup is given at a clip change.
struct ChoiceFeedback {
  int RelationshipDiff = 0;
  int RelationshipMax = 0;
  int BrainDiff = 0;
  int SenseDiff = 0;
};

// Shared with the wait that ends it, which may outlive the model.
struct ChoiceFeedbackSuppression {
  bool Active = false;
  int Generation = 0;
};

class PlayerStatusModel : public Engine::Component {
  HALFDAY_COMPONENT(PlayerStatusModel, "Halfday::PlayerStatusModel")

 public:
  static void DescribeFields(Engine::FieldList<PlayerStatusModel>& f) {
    f.Add("_dialogueActorSO", &PlayerStatusModel::_dialogueActorSO);
  }
  ~PlayerStatusModel() override;

  // The popup's hook: set by the choice-feedback popup; unset, clip changes only snapshot.
  static void SetChoiceFeedbackPopup(std::function<void(const ChoiceFeedback&)> show);

  void InitTempChoiceData();
  void SyncTempChoiceDataFromLuaDatabase(const std::string& clipName);
  void SuppressChoiceFeedback(double seconds);
  bool IsSuppressingChoiceFeedback() const { return _suppress->Active; }
  void ResetGameTempData() { _gameTempData = {}; }
  void ResetTempActorData();
  void ResetTempStatusData();
  void ResetTempDataAndSave();
  void UpdateTempActorDataToActorData();
  void UpdateTempDatatusToPlayerStatus();
  void ObserverDialogue();
  void CheckDialogueManagerIsInit();
  void ResetVariable() {}

  const GameTempData& TempData() const { return _gameTempData; }
  const std::map<std::string, int>& ChoiceSnapshot() const { return _tempChoiceFeedbackDataCollection; }

  Engine::Ref<DialogueActorSO> _dialogueActorSO;

 protected:
  void Wake() override { InitTempChoiceData(); }
  void OnEnable() override;
  void FirstFrame() override;
  void OnDisable() override;

 private:
  enum class Commit { None, Pending, DoneEarly };

  void OnDialogueManagerInit();
  void RemoveWatchers();
  void CommitEndOfDay();

  GameTempData _gameTempData;
  Engine::DisposableList _disposables;
  std::shared_ptr<ChoiceFeedbackSuppression> _suppress = std::make_shared<ChoiceFeedbackSuppression>();
  std::map<std::string, int> _tempChoiceFeedbackDataCollection;
  Commit _commit = Commit::None;
  int _initHandler = 0;
};

}  // namespace Halfday
