#pragma once
// On every response button: a locked response shows a lock in a first play-through and, once a
// new game plus is available, a box with the statistic or relationship the response needs, as
// a percentage of that value's scale (Brain and Sense of 250; a relationship of 150, Daska's of
// 60). The response menu closes it for every button it sets up, then feeds a locked one the
// condition text of the response's entry. The text is read, never run.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>

namespace Halfday {

// Where a condition text comes from, for the warnings.
struct ConditionSource {
  std::string Conversation;
  int EntryId = 0;
};

class ConditionDialogueResponse : public Engine::Component {
  HALFDAY_COMPONENT(ConditionDialogueResponse, "Halfday::ConditionDialogueResponse")

 public:
  static void DescribeFields(Engine::FieldList<ConditionDialogueResponse>& f) {
    f.Add("_lockImage", &ConditionDialogueResponse::_lockImage);
    f.Add("_conditionObj", &ConditionDialogueResponse::_conditionObj);
    f.Add("_relationshipObj", &ConditionDialogueResponse::_relationshipObj);
    f.Add("_brainObj", &ConditionDialogueResponse::_brainObj);
    f.Add("_senseObj", &ConditionDialogueResponse::_senseObj);
    f.Add("_relationshipTxt", &ConditionDialogueResponse::_relationshipTxt);
    f.Add("_brainTxt", &ConditionDialogueResponse::_brainTxt);
    f.Add("_senseTxt", &ConditionDialogueResponse::_senseTxt);
  }

  // Longer condition texts are refused: the button shows only its lock.
  static constexpr std::size_t MaxConditionBytes = 4096;
  static constexpr float StatisticScale = 250;
  static constexpr float RelationshipScale = 150;
  static constexpr float DaskaRelationshipScale = 60;

  // Lock off, box hidden and its rows off, so a reused button shows nothing of an earlier one.
  void CloseConditionDialogue();
  void SetUIFromConditionString(std::string_view conditions, const ConditionSource& source = {});

  Engine::Ref<Engine::Image> _lockImage;
  Engine::Ref<Engine::GameObject> _conditionObj;
  Engine::Ref<Engine::GameObject> _relationshipObj, _brainObj, _senseObj;
  Engine::Ref<Engine::Text> _relationshipTxt, _brainTxt, _senseTxt;

 private:
  void SetLock(bool on);
  static void SetRow(const Engine::Ref<Engine::GameObject>& row, const Engine::Ref<Engine::Text>& text,
                     const std::string& value);
};

void RegisterConditionComponents();

}  // namespace Halfday
