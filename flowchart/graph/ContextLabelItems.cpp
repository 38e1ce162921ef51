/*
 * Keeps the menu's label in step with the selection, rewriting its text on each OnChangeSelection
 * call.
 */
#include "flowchart/graph/ContextLabelItems.h"

#include "flowchart/graph/PLXSystemManager.h"

#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace Halfday::Graph {

void SelectedElementLabelItem::Wake() {
  ContextItem::Wake();
  _text = Owner().GetComponentInChildren<Engine::Text>(true);
}

std::string SelectedElementLabelItem::SelectionText() {
  const auto& selected = PLXSystemManager::SelectedElements();
  if (selected.empty()) return "--";
  if (selected.size() > 1) return fmt::format("Multiple Elements ({})", selected.size());
  auto* element = dynamic_cast<IGraphElement*>(selected.front());
  // A single selected object that is not an IGraphElement has no ID to show and reads the same as
  // an empty selection.
  return element ? element->ID() : "--";
}

void SelectedElementLabelItem::OnChangeSelection() {
  Show(true);
  if (_text) _text->SetText(SelectionText());
}

}  // namespace Halfday::Graph
