/*
 * Decides what a locked response button shows: the bare lock, or a box with a row for each kind of
 * requirement. The condition text is checked for size, then new game plus is checked, then the
 * text is scanned into entries, and those with a positive target fill the Brain, Sense or
 * relationship row. SetUIFromConditionString only turns rows on, so CloseConditionDialogue has to
 * run first on a reused button.
 */
#include "story/conditions/ConditionDialogueResponse.h"

#include "engine/kernel/Log.h"
#include "story/conditions/ConditionScanner.h"
#include "story/state/StoryStore.h"

#include <algorithm>
#include <cctype>

namespace Halfday {

namespace {

namespace Log = Engine::Log;

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
  if (Engine::Alive(object)) object->SetActive(active);
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Looks at the first name only, ignoring case.
bool NamesDaska(const std::vector<std::string>& names) {
  if (names.empty()) return false;
  std::string lower = names.front();
  // The unsigned char parameter matters: tolower is undefined for a negative char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("daska") != std::string::npos;
}

}  // namespace

void ConditionDialogueResponse::SetLock(bool on) {
  if (Engine::Alive(_lockImage)) _lockImage->SetEnabled(on);
}

void ConditionDialogueResponse::SetRow(const Engine::Ref<Engine::GameObject>& row,
                                       const Engine::Ref<Engine::Text>& text, const std::string& value) {
  SetActive(row, true);
  if (Engine::Alive(text)) text->SetText(value);
}

void ConditionDialogueResponse::CloseConditionDialogue() {
  SetLock(false);
  SetActive(_conditionObj, false);
  SetActive(_relationshipObj, false);
  SetActive(_brainObj, false);
  SetActive(_senseObj, false);
}

void ConditionDialogueResponse::SetUIFromConditionString(std::string_view conditions, const ConditionSource& source) {
  // Checked before the text is logged, so an oversized one is neither logged nor scanned.
  if (conditions.size() > MaxConditionBytes) {
    Log::Warning(
        "ConditionDialogueResponse: the condition of conversation \"{}\" entry {} is {} bytes, over {}; "
        "only the lock is shown",
        source.Conversation, source.EntryId, conditions.size(), MaxConditionBytes);
    SetLock(true);
    return;
  }
  Log::Info("conditionsString {} ", conditions);
  const bool hasNewGamePlus = StoryStore::Variable("HasNewGamePlus").AsBool();
  const bool isNewGamePlus = StoryStore::Variable("IsNewGamePlus").AsBool();
  Log::Info("hasNewGamePlus {} isNewGamePlus {}", hasNewGamePlus, isNewGamePlus);
  // HasNewGamePlus alone decides here; IsNewGamePlus is only logged.
  if (!hasNewGamePlus) {
    SetLock(true);
    return;
  }

  const ConditionRoot root = ScanConditions(conditions);
  const bool any =
      std::any_of(root.Conditions.begin(), root.Conditions.end(), [](const ConditionEntry& e) { return e.Target > 0; });
  SetActive(_conditionObj, any);
  // The lock is the fallback when the scan finds no positive target to show.
  SetLock(!any);
  for (const auto& entry : root.Conditions) {
    if (!(entry.Target > 0)) continue;
    // Brain is tested before Sense, and other names count as a relationship. Entries of one kind
    // share a row, so the last one's text stays.
    if (Contains(entry.Variables, "Brain")) {
      SetRow(_brainObj, _brainTxt, RequirementPercentText(entry.Target, StatisticScale));
    } else if (Contains(entry.Variables, "Sense")) {
      SetRow(_senseObj, _senseTxt, RequirementPercentText(entry.Target, StatisticScale));
    } else {
      // A target of 30 reads 50% for Daska (30 / 60) but 20% for another relationship (30 / 150).
      const float scale = NamesDaska(entry.Variables) ? DaskaRelationshipScale : RelationshipScale;
      SetRow(_relationshipObj, _relationshipTxt, RequirementPercentText(entry.Target, scale));
    }
  }
  Log::Info("Conditioin count {}", root.Conditions.size());
}

void RegisterConditionComponents() { Engine::ComponentRegistry::Global().Register<ConditionDialogueResponse>(); }

}  // namespace Halfday
