#pragma once
// The debug canvas's story-state panels. Typed values are whole numbers; a field holding
// anything else changes nothing, and so does a sum that would leave int. No other bound is
// applied: it is a developer tool.
//  - DebugCharacterMonitor shows Daska's unlock flag and flips it, saving the current slot.
//  - DebugRelationship shows one character's committed and temporary relationship and adds the
//    typed amount to the committed one.
//  - DebugStatus does the same for one statistic item's Amount (its temporary twin is the item
//    "Temp" + name).
//  - DebugSaveSlot makes the typed slot current, only within 0 to the slot capacity less one;
//    nothing is loaded or saved.
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>

namespace Halfday {

class DebugCharacterMonitor : public Engine::Component {
  HALFDAY_COMPONENT(DebugCharacterMonitor, "Halfday::DebugCharacterMonitor")

 public:
  static void DescribeFields(Engine::FieldList<DebugCharacterMonitor>& f);

  void CheckStatusDaskaUnlocked();
  void DebugDaskaUnlocked();

  Engine::Ref<Engine::Text> _daskaUnlockedTxt;

 protected:
  void OnEnable() override { CheckStatusDaskaUnlocked(); }
};

class DebugRelationship : public Engine::Component {
  HALFDAY_COMPONENT(DebugRelationship, "Halfday::DebugRelationship")

 public:
  static void DescribeFields(Engine::FieldList<DebugRelationship>& f);

  void ShowRelationShip();
  void IncreaseRelationShip();
  void DecreaseRelationship();
  void UpdateRelationShip(std::int64_t value);

  CharacterEnum _characterEnum = CharacterEnum::Teyra;
  Engine::Ref<Engine::Text> _characterName;
  Engine::Ref<Engine::Text> _currentRelationShip;
  Engine::Ref<Engine::Text> _tempRelationShip;
  Engine::Ref<Engine::InputField> _inputField;

 protected:
  void OnEnable() override;

 private:
  std::string ActorName() const;
};

class DebugStatus : public Engine::Component {
  HALFDAY_COMPONENT(DebugStatus, "Halfday::DebugStatus")

 public:
  static void DescribeFields(Engine::FieldList<DebugStatus>& f);

  void ShowStatus();
  void IncreaseStatus();
  void DecreaseStatus();
  void UpdateStatus(std::int64_t value);

  std::string status = "Body";
  Engine::Ref<Engine::Text> _statusName;
  Engine::Ref<Engine::Text> _currentStatus;
  Engine::Ref<Engine::Text> _tempStatus;
  Engine::Ref<Engine::InputField> _inputField;

 protected:
  void OnEnable() override { ShowStatus(); }
};

class DebugSaveSlot : public Engine::Component {
  HALFDAY_COMPONENT(DebugSaveSlot, "Halfday::DebugSaveSlot")

 public:
  static void DescribeFields(Engine::FieldList<DebugSaveSlot>& f) {
    f.Add("_saveSlotInputField", &DebugSaveSlot::_saveSlotInputField);
    f.AddOperation("LoadSaveSlot", &DebugSaveSlot::LoadSaveSlot);
  }
  void LoadSaveSlot();

  Engine::Ref<Engine::InputField> _saveSlotInputField;
};

}  // namespace Halfday
