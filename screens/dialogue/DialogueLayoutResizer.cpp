/*
 * Regroups the buttons that the response panel reports into freshly cloned rows. Every layout
 * starts over: it reads the live buttons, hands those in the old rows back to the holder, drops
 * the rows and slices the list into new ones. _buttonList and _rowLayouts carry the result on to
 * the timer placement, which counts the rows and so has to come after a layout.
 */
#include "screens/dialogue/DialogueLayoutResizer.h"

#include "core/game/GameManager.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"

#include <algorithm>

namespace Halfday {

namespace Log = Engine::Log;

void DialogueLayoutResizer::OnEnable() {
  ResizeDialogueLayout();
  OffsetTimeResponseTransform(_timeResponse, _timeResponseOffset);
  // The handler captures a bare this, so it must not outlive the enabled state: OnDisable disposes
  // it too.
  _languageChanged.Dispose();
  _languageChanged = GameManager::Instance()->OnLanguageChanged.Subscribe([this](Engine::Unit) { ResizeDialogueLayout(); });
}

std::size_t DialogueLayoutResizer::ButtonsPerRow() const {
  if (_maxButtonPerRow > 0) return _maxButtonPerRow;
  // Zero would never consume a button.
  Log::Error("DialogueLayoutResizer on '{}': _maxButtonPerRow 0 refused, {} used", Owner().Name(),
             DefaultMaxButtonPerRow);
  return DefaultMaxButtonPerRow;
}

void DialogueLayoutResizer::ResizeDialogueLayout() {
  if (!Engine::Alive(_buttonOwner)) {
    Log::Error("DialogueLayoutResizer on '{}': no _buttonOwner (the response menu panel)", Owner().Name());
    return;
  }
  _buttonList = _buttonOwner->ResponseButtons();
  // Old rows go before the empty check, so a menu without buttons leaves none behind.
  ClearExistingRows();
  if (_buttonList.empty()) return;
  if (!_layoutGroupTemplate) {
    Log::Error("DialogueLayoutResizer on '{}': no _layoutGroupTemplate; the buttons stay as they are", Owner().Name());
    return;
  }
  const std::size_t perRow = ButtonsPerRow();
  for (std::size_t first = 0; first < _buttonList.size(); first += perRow) {
    const std::size_t last = std::min(first + perRow, _buttonList.size());
    CreateNewRow({_buttonList.begin() + static_cast<std::ptrdiff_t>(first),
                  _buttonList.begin() + static_cast<std::ptrdiff_t>(last)});
  }
  // Seven buttons at three per row give 3, 3 and 1; the lone button then takes one from the row
  // before it, which makes 3, 2 and 2. With one button per row nothing moves, as the previous row
  // has none to spare.
  if (_rowLayouts.size() < 2) return;
  auto& lastRow = *_rowLayouts.back();
  auto& previous = *_rowLayouts[_rowLayouts.size() - 2];
  if (lastRow.Children().size() != 1 || previous.Children().size() <= 1) return;
  Engine::Ref<Engine::GameObject> moved = previous.Children().back();
  moved->SetParent(lastRow.shared_from_this(), false);
  // Both counts changed, so both spacings are looked up again: with the default table 3 and 1
  // become 2 and 2, and 96 and 0 become 384 each.
  SetSpacing(previous);
  SetSpacing(lastRow);
}

void DialogueLayoutResizer::ClearExistingRows() {
  Engine::Ref<Engine::RectTransform> parent = _buttonOwner ? _buttonOwner->ButtonHolder() : nullptr;
  for (auto& row : _rowLayouts) {
    if (!row || row->IsDestroyed()) continue;
    // A copy, because SetParent below takes children out of the row being walked.
    const std::vector<Engine::Ref<Engine::GameObject>> children = row->Children();
    for (auto& child : children)
      if (!child->IsDestroyed()) child->SetParent(parent ? parent->OwnerRef() : nullptr, false);
    // Out of the parent's layout now; the object itself goes at the end of the frame.
    row->SetActive(false);
    Engine::GameObject::Destroy(row);
  }
  _rowLayouts.clear();
}

void DialogueLayoutResizer::CreateNewRow(const std::vector<Engine::Ref<Engine::GameObject>>& buttons) {
  auto parent = _buttonOwner->ButtonHolder();
  auto row = Engine::Instantiate(_layoutGroupTemplate, parent ? parent->OwnerRef() : nullptr);
  if (!row) return;
  for (const auto& button : buttons) button->SetParent(row, false);
  // Comes after the buttons are parented, since SetSpacing counts the row's children.
  SetSpacing(*row);
  row->SetActive(true);
  _rowLayouts.push_back(row);
}

// The first entry with a matching count wins: by default 3 buttons give 96, and 4 fall through to
// 10. Negative counts are rejected before the cast, which would turn them into huge unsigned
// values.
float DialogueLayoutResizer::SpacingFor(std::size_t buttons) const {
  for (const auto& [count, spacing] : _buttonCountSpacing)
    if (count >= 0 && static_cast<std::size_t>(count) == buttons) return spacing;
  return _defaultRowButtonSpacing;
}

void DialogueLayoutResizer::SetSpacing(Engine::GameObject& row) const {
  auto group = row.GetComponent<Engine::HorizontalLayoutGroup>();
  if (!group) {
    Log::Error("DialogueLayoutResizer on '{}': the row template '{}' has no horizontal layout group", Owner().Name(),
               row.Name());
    return;
  }
  group->spacing = SpacingFor(row.Children().size());
}

void DialogueLayoutResizer::OffsetTimeResponseTransform(const Engine::Ref<Engine::RectTransform>& timer,
                                                        Engine::Vector2 offset) {
  if (_rowLayouts.empty() || !_rowLayouts.front() || _rowLayouts.front()->IsDestroyed()) {
    Log::Warning("Row Layout not found");
    return;
  }
  if (!Engine::Alive(timer)) {
    Log::Error("DialogueLayoutResizer on '{}': no _timeResponse (the response timer)", Owner().Name());
    return;
  }
  float height = 0;
  if (auto* rect = _buttonList.empty() ? nullptr : Engine::RectTransform::Of(*_buttonList.front()))
    height = rect->Size().y;
  // Set outright, not added to the current position, so repeated enables don't pile up. With
  // offset.y 128, a first button 60 high and two rows, y becomes 248.
  timer->SetAnchoredPosition({offset.x, offset.y + height * static_cast<float>(_rowLayouts.size())});
}

}  // namespace Halfday
