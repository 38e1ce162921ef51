#pragma once
// A toggle: clicking flips isOn; its graphic (the check mark) shows while on. In a group,
// turning one on turns the others off, and the last one on stays on unless the group allows
// switching off.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <vector>

namespace Engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  HALFDAY_COMPONENT(Toggle, "Engine.Toggle")

 public:
  static void DescribeFields(FieldList<Toggle>& f);
  bool IsOn() const { return _isOn; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void SetGroup(const std::shared_ptr<ToggleGroup>& group);
  ToggleGroup* Group() const { return _group.lock().get(); }

  std::shared_ptr<Graphic> graphic;
  UIEvent<bool> onValueChanged;

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(BaseEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool _isOn = false;
  std::weak_ptr<ToggleGroup> _group;
};

class ToggleGroup : public Component {
  HALFDAY_COMPONENT(ToggleGroup, "Engine.ToggleGroup")

 public:
  static void DescribeFields(FieldList<ToggleGroup>& f);
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  bool AnyTogglesOnExcept(const Toggle* except) const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  void NotifyToggleOn(Toggle& toggle, bool notify = true);

 private:
  friend class Toggle;
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);
  std::vector<Toggle*> _toggles;
};

}  // namespace Engine
