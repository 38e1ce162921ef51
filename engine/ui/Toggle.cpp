/*
 * Keeps a toggle's on state, its check mark and its group in step. Clicks, submits and the public
 * setters go through Set, which may refuse a change and otherwise updates the group, the graphic
 * and the listeners in that order. A group holds raw pointers to its enabled toggles, so toggles
 * register on enable and leave on disable and destroy.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

#include <algorithm>

namespace Engine {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (on == _isOn) return;
  auto group = _group.lock();
  if (group && IsActiveAndEnabled()) {
    if (!on && !group->allowSwitchOff && !group->AnyTogglesOnExcept(this)) return;
  }
  // Set before the group is told, so listeners of the toggles being turned off already find this
  // one on.
  _isOn = on;
  if (group && on && IsActiveAndEnabled()) group->NotifyToggleOn(*this, notify);
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(_isOn);
}

void Toggle::UpdateGraphic() {
  if (graphic) graphic->SetAlpha(_isOn ? 1.0f : 0.0f);
}

void Toggle::SetGroup(const std::shared_ptr<ToggleGroup>& group) {
  if (auto old = _group.lock()) old->Unregister(*this);
  _group = group;
  if (group && IsActiveAndEnabled()) {
    group->Register(*this);
    // Joining while on turns the others off, with their events.
    if (_isOn) group->NotifyToggleOn(*this, true);
  }
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (auto group = _group.lock()) group->Register(*this);
  UpdateGraphic();
}

void Toggle::OnDisable() {
  if (auto group = _group.lock()) group->Unregister(*this);
  Selectable::OnDisable();
}

void Toggle::OnDestroy() {
  if (auto group = _group.lock()) group->Unregister(*this);
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.pointerId < -1 || !IsInteractable()) return;
  SetIsOn(!_isOn);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (IsInteractable()) SetIsOn(!_isOn);
}

void ToggleGroup::Register(Toggle& toggle) {
  // SetGroup and OnEnable can both register the same toggle; a second entry would make it appear
  // twice in ActiveToggles.
  if (std::find(_toggles.begin(), _toggles.end(), &toggle) == _toggles.end()) _toggles.push_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) { std::erase(_toggles, &toggle); }

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(_toggles.begin(), _toggles.end(), [](Toggle* t) { return t->IsOn(); });
}

bool ToggleGroup::AnyTogglesOnExcept(const Toggle* except) const {
  return std::any_of(_toggles.begin(), _toggles.end(), [&](Toggle* t) { return t != except && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : _toggles)
    if (t->IsOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // Without this, Set would refuse to turn off the last active toggle.
  allowSwitchOff = true;
  auto toggles = _toggles;
  for (Toggle* t : toggles) t->Set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  // Iterates a copy, since a listener may enable or disable a toggle and so change _toggles. State
  // is written directly, past Set and its rule about the last one on.
  auto toggles = _toggles;
  for (Toggle* t : toggles)
    if (t != &toggle && t->IsOn()) {
      t->_isOn = false;
      t->UpdateGraphic();
      if (notify) t->onValueChanged.Invoke(false);
    }
}

}  // namespace Engine
