/*
 * Items that edit the selected connections through a toggle, a slider, two text fields or a
 * dropdown. On a selection change each stores shared pointers to the selected connections in
 * _connList and, with exactly one, loads its value into the control. A user's edit travels the
 * other way: the control's listener calls the setter, which writes to every stored connection and
 * asks for a redraw. The setters therefore act on the connections of the last OnChangeSelection
 * call, not on a fresh look at the selection.
 */
#include "flowchart/graph/ContextConnectionItems.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/MenuText.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <cmath>

namespace Halfday::Graph {

namespace {
// Asks once per connection, so a manager shared by several is asked several times; a connection
// whose manager is gone is skipped.
void Redraw(const std::vector<std::shared_ptr<Connection>>& connections) {
  for (const auto& connection : connections)
    if (auto manager = connection->graphManager.lock()) manager->RequestLineRedraw();
}
}  // namespace

void SetConnectionAnimationActiveToggleItem::Wake() {
  ContextItem::Wake();
  _toggle = Owner().GetComponentInChildren<Engine::Toggle>(true);
}

void SetConnectionAnimationActiveToggleItem::OnEnable() {
  if (_toggle && _listener < 0) _listener = _toggle->onValueChanged.AddListener([this](bool on) { SetIsOn(on); });
}

void SetConnectionAnimationActiveToggleItem::OnDisable() {
  if (_toggle && _listener >= 0) _toggle->onValueChanged.RemoveListener(_listener);
  _listener = -1;
}

void SetConnectionAnimationActiveToggleItem::OnChangeSelection() {
  _connList = SelectedConnections();
  Show(!_connList.empty());
  // Loading the value without notifying keeps it from coming back through SetIsOn as if the user
  // had made an edit. With several connections the toggle keeps its previous state, as their
  // values may differ.
  if (_connList.size() == 1 && _toggle) _toggle->SetIsOnWithoutNotify(_connList.front()->line.animation.isActive);
}

void SetConnectionAnimationActiveToggleItem::SetIsOn(bool on) {
  for (const auto& connection : _connList) connection->line.animation.isActive = on;
  Redraw(_connList);
}

void SetConnectionAnimationPointsSliderItem::Wake() {
  ContextItem::Wake();
  _slider = Owner().GetComponentInChildren<Engine::Slider>(true);
}

void SetConnectionAnimationPointsSliderItem::OnEnable() {
  if (_slider && _listener < 0)
    _listener = _slider->onValueChanged.AddListener([this](float value) { SetPointCount(value); });
}

void SetConnectionAnimationPointsSliderItem::OnDisable() {
  if (_slider && _listener >= 0) _slider->onValueChanged.RemoveListener(_listener);
  _listener = -1;
}

void SetConnectionAnimationPointsSliderItem::OnChangeSelection() {
  _connList = SelectedConnections();
  Show(!_connList.empty());
  if (_connList.size() == 1 && _slider) _slider->SetValueWithoutNotify(_connList.front()->line.animation.pointsDistance);
}

void SetConnectionAnimationPointsSliderItem::SetPointCount(float value) {
  // Truncation goes towards zero: 7.9 becomes 7. The slider itself keeps its fractional value.
  const float whole = std::trunc(value);
  for (const auto& connection : _connList) connection->line.animation.pointsDistance = whole;
  Redraw(_connList);
}

void SetConnectionWidthInputItem::Wake() {
  ContextItem::Wake();
  _inputFieldStart = OnChild<Engine::InputField>(1);
  _inputFieldEnd = OnChild<Engine::InputField>(2);
}

void SetConnectionWidthInputItem::OnEnable() {
  // Index 0 is the start field and 1 the end field, here and in OnDisable, to match _listeners.
  Engine::InputField* fields[2] = {_inputFieldStart.get(), _inputFieldEnd.get()};
  // The edited text is ignored because SetWidth reads both fields again, whichever one was edited.
  for (int i = 0; i < 2; ++i)
    if (fields[i] && _listeners[i] < 0) _listeners[i] = fields[i]->onEndEdit.AddListener([this](const std::string&) { SetWidth(); });
}

void SetConnectionWidthInputItem::OnDisable() {
  Engine::InputField* fields[2] = {_inputFieldStart.get(), _inputFieldEnd.get()};
  for (int i = 0; i < 2; ++i) {
    if (fields[i] && _listeners[i] >= 0) fields[i]->onEndEdit.RemoveListener(_listeners[i]);
    _listeners[i] = -1;
  }
}

void SetConnectionWidthInputItem::OnChangeSelection() {
  _connList = SelectedConnections();
  Show(!_connList.empty());
  // The lines below read the first connection, which an empty list doesn't have.
  if (_connList.empty()) return;
  const bool one = _connList.size() == 1;
  const Line& line = _connList.front()->line;
  if (_inputFieldStart) _inputFieldStart->SetTextWithoutNotify(one ? MenuText::NumberText(line.startWidth) : Unchanged);
  if (_inputFieldEnd) _inputFieldEnd->SetTextWithoutNotify(one ? MenuText::NumberText(line.endWidth) : Unchanged);
}

// Each width is applied on its own. With "4" in the start field and "-" in the end field, every
// stored connection gets start width 4 and keeps its own end width.
void SetConnectionWidthInputItem::SetWidth() {
  auto read = [](const Engine::Ref<Engine::InputField>& field) -> std::optional<float> {
    // An empty optional means "leave this width alone", for a missing field as well as for the
    // placeholder.
    if (!field || field->GetText() == Unchanged) return std::nullopt;
    return MenuText::ReadNumber(field->GetText());
  };
  const auto start = read(_inputFieldStart), end = read(_inputFieldEnd);
  for (const auto& connection : _connList) {
    if (start) connection->line.startWidth = *start;
    if (end) connection->line.endWidth = *end;
  }
  Redraw(_connList);
}

void SetCurveStyleDropdownItem::Wake() {
  ContextItem::Wake();
  _dropdown = GetComponent<Engine::Dropdown>();
  // The options are filled from the same names that SetCurveStyle later turns back into a style.
  if (_dropdown) _dropdown->options = MenuText::CurveStyleNames();
  _connList.clear();
}

void SetCurveStyleDropdownItem::OnEnable() {
  if (_dropdown && _listener < 0) _listener = _dropdown->onValueChanged.AddListener([this](int option) { SetCurveStyle(option); });
}

void SetCurveStyleDropdownItem::OnDisable() {
  if (_dropdown && _listener >= 0) _dropdown->onValueChanged.RemoveListener(_listener);
  _listener = -1;
  // Hiding the item disables it, so this also lets go of the connections it held.
  _connList.clear();
}

void SetCurveStyleDropdownItem::OnChangeSelection() {
  _connList = SelectedConnections();
  Show(!_connList.empty());
  // The style's numeric value serves as the option index here, so the names must be listed in the
  // order of the enum's values. The way back goes by name instead.
  if (_connList.size() == 1 && _dropdown) _dropdown->SetValueWithoutNotify(static_cast<int>(_connList.front()->curveStyle));
}

void SetCurveStyleDropdownItem::SetCurveStyle(int option) {
  // The index is checked before it is used on the options; a negative or too large one changes
  // nothing.
  if (!_dropdown || option < 0 || option >= static_cast<int>(_dropdown->options.size())) return;
  auto style = MenuText::CurveStyleNamed(_dropdown->options[static_cast<std::size_t>(option)]);
  if (!style) return;
  for (const auto& connection : _connList) {
    connection->curveStyle = *style;
    // Unlike a width or marker edit, a new style also has each line updated before the redraw is
    // requested.
    connection->UpdateLine(true);
  }
  Redraw(_connList);
}

}  // namespace Halfday::Graph
