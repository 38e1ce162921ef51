/*
 * Reads and changes story state for four debug panels through StoryStore and GameSave. The
 * relationship and status panels share one path: an operation parses the input field with Typed,
 * the update method adds the amount to the stored value through CheckedSum, and only a sum that
 * fits is written and shown. Those edits stay in the store with no Save call here, whereas
 * flipping Daska's flag saves at once. The panels hold no copy of the story values, so each update
 * starts from what the store holds at that moment.
 */
#include "debug/panels/StoryPanels.h"

#include "debug/panels/WholeNumber.h"
#include "engine/kernel/Log.h"
#include "story/state/GameSave.h"
#include "story/state/StoryStore.h"

namespace Halfday {

using Engine::Alive;
namespace Log = Engine::Log;

namespace {

constexpr const char* kDaska = "Daska";

// A label that is unassigned or destroyed is skipped, so a panel still works with only some of its
// texts wired up.
void Show(const Engine::Ref<Engine::Text>& text, const std::string& value) {
  if (Alive(text)) text->SetText(value);
}

// The field's whole number; none, with a warning naming the panel, when it holds anything else.
std::optional<int> Typed(const Engine::Ref<Engine::InputField>& field, const char* panel) {
  // A missing field gives none silently; the warning below is kept for text that was there but
  // could not be read.
  if (!Alive(field)) return std::nullopt;
  auto value = ParseWholeNumber(field->GetText());
  if (!value) Log::Warning("{}: \"{}\" is not a whole number; nothing changed", panel, field->GetText());
  return value;
}

}  // namespace

// --- Daska's unlock flag

void DebugCharacterMonitor::DescribeFields(Engine::FieldList<DebugCharacterMonitor>& f) {
  f.Add("_daskaUnlockedTxt", &DebugCharacterMonitor::_daskaUnlockedTxt);
  f.AddOperation("CheckStatusDaskaUnlocked", &DebugCharacterMonitor::CheckStatusDaskaUnlocked);
  f.AddOperation("DebugDaskaUnlocked", &DebugCharacterMonitor::DebugDaskaUnlocked);
}

void DebugCharacterMonitor::CheckStatusDaskaUnlocked() {
  Log::Info("CheckStatusDaskaUnlocked {}", GameSave::Instance()->CurrentSlotIndex());
  // The slot is logged and the flag read before the label is checked, so the log line appears even
  // on a panel without a label.
  const bool unlocked = StoryStore::ActorField(kDaska, "IsUnlocked").AsBool();
  if (!Alive(_daskaUnlockedTxt)) return;
  _daskaUnlockedTxt->SetText(std::string("Daska Unlocked : ") + (unlocked ? "True" : "False"));
  _daskaUnlockedTxt->SetColor(unlocked ? Engine::Color{0, 1, 0, 1} : Engine::Color{1, 0, 0, 1});
}

void DebugCharacterMonitor::DebugDaskaUnlocked() {
  const bool unlocked = !StoryStore::ActorField(kDaska, "IsUnlocked").AsBool();
  StoryStore::SetActorField(kDaska, "IsUnlocked", unlocked);
  Engine::Ref<GameSave> save = GameSave::Instance();
  Log::Info("SetUnlocked on slot {} unlocked {}", save->CurrentSlotIndex(), unlocked ? "True" : "False");
  // The store gets the new flag before Save is called, so the flip is already in place when the
  // slot is saved.
  save->Save();
  // The label is refreshed by reading the flag back, so it shows what the store holds and not what
  // this method meant to write.
  CheckStatusDaskaUnlocked();
}

// --- relationship

void DebugRelationship::DescribeFields(Engine::FieldList<DebugRelationship>& f) {
  f.Add("_characterEnum", &DebugRelationship::_characterEnum)
      .Add("_characterName", &DebugRelationship::_characterName)
      .Add("_currentRelationShip", &DebugRelationship::_currentRelationShip)
      .Add("_tempRelationShip", &DebugRelationship::_tempRelationShip)
      .Add("_inputField", &DebugRelationship::_inputField);
  f.AddOperation("ShowRelationShip", &DebugRelationship::ShowRelationShip);
  f.AddOperation("IncreaseRelationShip", &DebugRelationship::IncreaseRelationShip);
  f.AddOperation("DecreaseRelationship", &DebugRelationship::DecreaseRelationship);
}

// The enum member's name doubles as the actor's key in the store. A value that matches no member
// gives an empty name.
std::string DebugRelationship::ActorName() const {
  for (const auto& m : EnumInfo<CharacterEnum>::Members)
    if (m.Value == _characterEnum) return std::string(m.Name);
  return {};
}

void DebugRelationship::OnEnable() {
  Log::Info("relationship enable");
  ShowRelationShip();
}

void DebugRelationship::ShowRelationShip() {
  const std::string actor = ActorName();
  Show(_characterName, actor);
  Show(_currentRelationShip, std::to_string(StoryStore::ActorField(actor, "Relationship").AsInt()));
  // The temporary value is only displayed; UpdateRelationShip writes the "Relationship" field
  // alone.
  Show(_tempRelationShip, std::to_string(StoryStore::ActorField(actor, "TempRelationship").AsInt()));
}

void DebugRelationship::IncreaseRelationShip() {
  if (auto value = Typed(_inputField, "DebugRelationship")) UpdateRelationShip(*value);
}

void DebugRelationship::DecreaseRelationship() {
  // Widened before the minus: a typed -2147483648 is a valid int, but its negation, 2147483648,
  // fits only the wider type. A typed negative amount therefore raises the value, so decreasing by
  // -5 adds 5.
  if (auto value = Typed(_inputField, "DebugRelationship")) UpdateRelationShip(-static_cast<std::int64_t>(*value));
}

void DebugRelationship::UpdateRelationShip(std::int64_t value) {
  const std::string actor = ActorName();
  const int current = StoryStore::ActorField(actor, "Relationship").AsInt();
  // With 40 stored, a decrease of 15 arrives as -15 and gives 25. With 2147483640 stored, an
  // increase of 10 leaves the int range, so both the store and the label keep the old number.
  auto next = CheckedSum(current, value);
  if (!next) {
    Log::Error("DebugRelationship: {} + {} for {} is outside a whole number; nothing written", current, value, actor);
    return;
  }
  StoryStore::SetActorField(actor, "Relationship", *next);
  Show(_currentRelationShip, std::to_string(*next));
}

// --- statistic

void DebugStatus::DescribeFields(Engine::FieldList<DebugStatus>& f) {
  f.Add("status", &DebugStatus::status)
      .Add("_statusName", &DebugStatus::_statusName)
      .Add("_currentStatus", &DebugStatus::_currentStatus)
      .Add("_tempStatus", &DebugStatus::_tempStatus)
      .Add("_inputField", &DebugStatus::_inputField);
  f.AddOperation("ShowStatus", &DebugStatus::ShowStatus);
  f.AddOperation("IncreaseStatus", &DebugStatus::IncreaseStatus);
  f.AddOperation("DecreaseStatus", &DebugStatus::DecreaseStatus);
}

void DebugStatus::ShowStatus() {
  Log::Info("ShowStatus");
  Show(_statusName, status);
  Show(_currentStatus, std::to_string(StoryStore::ItemField(status, "Amount").AsInt()));
  // The twin's name is built by prefixing, so the default "Body" is shown beside "TempBody".
  // Changing status switches both lines at the next ShowStatus.
  Show(_tempStatus, std::to_string(StoryStore::ItemField("Temp" + status, "Amount").AsInt()));
}

void DebugStatus::IncreaseStatus() {
  if (auto value = Typed(_inputField, "DebugStatus")) UpdateStatus(*value);
}

void DebugStatus::DecreaseStatus() {
  // Widened before negating, as in DecreaseRelationship, so that the lowest int can be negated
  // without overflow.
  if (auto value = Typed(_inputField, "DebugStatus")) UpdateStatus(-static_cast<std::int64_t>(*value));
}

void DebugStatus::UpdateStatus(std::int64_t value) {
  const int current = StoryStore::ItemField(status, "Amount").AsInt();
  // Only the int range limits the result: an Amount of 3 decreased by 5 is stored as -2.
  auto next = CheckedSum(current, value);
  if (!next) {
    Log::Error("DebugStatus: {} + {} for {} is outside a whole number; nothing written", current, value, status);
    return;
  }
  Log::Info("new status {}", *next);
  StoryStore::SetItemField(status, "Amount", *next);
  Show(_currentStatus, std::to_string(*next));
}

// --- save slot

void DebugSaveSlot::LoadSaveSlot() {
  // An empty field counts as no request and ends here quietly; passed on to Typed it would log a
  // warning.
  if (!Alive(_saveSlotInputField) || _saveSlotInputField->GetText().empty()) return;
  auto slot = Typed(_saveSlotInputField, "DebugSaveSlot");
  if (!slot) return;
  Engine::Ref<GameSave> save = GameSave::Instance();
  // With a capacity of 5, slots 0 to 4 pass; -1 and 5 are logged and never reach SetSlotIndex.
  if (*slot < 0 || *slot >= save->SlotCapacity()) {
    Log::Error("DebugSaveSlot: slot {} is outside 0 to {}; the current slot stays {}", *slot, save->SlotCapacity() - 1,
               save->CurrentSlotIndex());
    return;
  }
  save->SetSlotIndex(*slot);
}

}  // namespace Halfday
