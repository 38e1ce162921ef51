/*
 * Two menu items that show and edit the graph manager's newConnectionTemplate in place. Neither
 * keeps a pointer to it: each use goes from the menu to the manager to the template, and does
 * nothing when that path is broken. An edit runs from the widget through a listener into the
 * template, while values going the other way are set without notifying, so showing a value does
 * not count as an edit.
 */
#include "flowchart/graph/ContextTemplateItems.h"

#include "flowchart/graph/ContextMenuManager.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/MenuText.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"

namespace Halfday::Graph {

namespace {
Connection* TemplateOf(ContextMenuManager* menu) {
  GraphManager* manager = menu ? menu->GraphManager() : nullptr;
  return manager ? &manager->newConnectionTemplate : nullptr;
}
}  // namespace

Connection* DefaultConnectionWidthInputItem::Template() { return TemplateOf(ContextMenu()); }

void DefaultConnectionWidthInputItem::Wake() {
  ContextItem::Wake();
  _inputFieldStart = OnChild<Engine::InputField>(1);
  _inputFieldEnd = OnChild<Engine::InputField>(2);
}

void DefaultConnectionWidthInputItem::OnEnable() {
  Engine::InputField* fields[2] = {_inputFieldStart.get(), _inputFieldEnd.get()};
  // An id of -1 means not subscribed, so enabling twice adds no second listener.
  for (int i = 0; i < 2; ++i)
    if (fields[i] && _listeners[i] < 0)
      _listeners[i] = fields[i]->onEndEdit.AddListener([this](const std::string&) { SetWidth(); });
}

void DefaultConnectionWidthInputItem::OnDisable() {
  Engine::InputField* fields[2] = {_inputFieldStart.get(), _inputFieldEnd.get()};
  for (int i = 0; i < 2; ++i) {
    if (fields[i] && _listeners[i] >= 0) fields[i]->onEndEdit.RemoveListener(_listeners[i]);
    // The id is reset even when the field is gone, so a later enable can subscribe again.
    _listeners[i] = -1;
  }
}

void DefaultConnectionWidthInputItem::OnChangeSelection() {
  Show(true);
  Connection* connection = Template();
  if (!connection) return;
  if (_inputFieldStart) _inputFieldStart->SetTextWithoutNotify(MenuText::NumberText(connection->line.startWidth));
  if (_inputFieldEnd) _inputFieldEnd->SetTextWithoutNotify(MenuText::NumberText(connection->line.endWidth));
}

void DefaultConnectionWidthInputItem::SetWidth() {
  Connection* connection = Template();
  if (!connection) return;
  // Either field's end of edit reads both, each on its own: text that gives no number leaves its
  // width as it was, and the other is still written.
  if (auto start = _inputFieldStart ? MenuText::ReadNumber(_inputFieldStart->GetText()) : std::nullopt)
    connection->line.startWidth = *start;
  if (auto end = _inputFieldEnd ? MenuText::ReadNumber(_inputFieldEnd->GetText()) : std::nullopt)
    connection->line.endWidth = *end;
}

Connection* DefaultCurveStyleDropdownItem::Template() { return TemplateOf(ContextMenu()); }

void DefaultCurveStyleDropdownItem::Wake() {
  ContextItem::Wake();
  _dropdown = GetComponent<Engine::Dropdown>();
  if (_dropdown) _dropdown->options = MenuText::CurveStyleNames();
}

void DefaultCurveStyleDropdownItem::OnEnable() {
  if (!_dropdown) return;
  // The style's numeric value serves as the option index here, so CurveStyleNames must list the
  // names in enum order; SetDropdown goes back by name instead.
  if (Connection* connection = Template()) _dropdown->SetValueWithoutNotify(static_cast<int>(connection->curveStyle));
  if (_listener < 0) _listener = _dropdown->onValueChanged.AddListener([this](int option) { SetDropdown(option); });
}

void DefaultCurveStyleDropdownItem::OnDisable() {
  if (_dropdown && _listener >= 0) _dropdown->onValueChanged.RemoveListener(_listener);
  _listener = -1;
}

void DefaultCurveStyleDropdownItem::SetDropdown(int option) {
  Connection* connection = Template();
  if (!connection || !_dropdown || option < 0 || option >= static_cast<int>(_dropdown->options.size())) return;
  if (auto style = MenuText::CurveStyleNamed(_dropdown->options[static_cast<std::size_t>(option)]))
    connection->curveStyle = *style;
}

}  // namespace Halfday::Graph
