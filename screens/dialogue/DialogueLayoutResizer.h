#pragma once
// Lays the response menu's buttons out in rows of at most _maxButtonPerRow (clones of a
// horizontal-layout row template, spaced by how many buttons a row holds) and moves the
// response timer above the rows. A last row of one button after a fuller row takes the last
// button of the row before it, after its own (four responses read 1 2 / 4 3). Runs whenever the
// component is enabled, and again (rows only) on every language change while it is.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "screens/dialogue/ResponseMenuPanel.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Halfday {

class DialogueLayoutResizer : public Engine::Component {
  HALFDAY_COMPONENT(DialogueLayoutResizer, "Halfday::DialogueLayoutResizer")

 public:
  static constexpr std::uint8_t DefaultMaxButtonPerRow = 3;

  static void DescribeFields(Engine::FieldList<DialogueLayoutResizer>& f) {
    f.Add("_buttonOwner", &DialogueLayoutResizer::_buttonOwner);
    f.Add("_layoutGroupTemplate", &DialogueLayoutResizer::_layoutGroupTemplate);
    f.Add("_maxButtonPerRow", &DialogueLayoutResizer::_maxButtonPerRow);
    f.Add("_buttonCountSpacing", &DialogueLayoutResizer::_buttonCountSpacing);
    f.Add("_defaultRowButtonSpacing", &DialogueLayoutResizer::_defaultRowButtonSpacing);
    f.Add("_timeResponse", &DialogueLayoutResizer::_timeResponse);
    f.Add("_timeResponseOffset", &DialogueLayoutResizer::_timeResponseOffset);
  }

  Engine::Ref<ResponseMenuPanel> _buttonOwner;
  Engine::Ref<Engine::GameObject> _layoutGroupTemplate;
  std::uint8_t _maxButtonPerRow = DefaultMaxButtonPerRow;
  // Buttons in a row to the row's spacing in pixels.
  std::vector<std::pair<int, float>> _buttonCountSpacing{{1, 0.0f}, {2, 384.0f}, {3, 96.0f}};
  float _defaultRowButtonSpacing = 10;
  Engine::Ref<Engine::RectTransform> _timeResponse;
  Engine::Vector2 _timeResponseOffset{0, 128};

  void ResizeDialogueLayout();
  // Puts the timer offset.y + first button height × rows above its anchor; without a row it
  // stays where it is ("Row Layout not found").
  void OffsetTimeResponseTransform(const Engine::Ref<Engine::RectTransform>& timer, Engine::Vector2 offset);
  // Gives every row's buttons back to the button parent, in order, and removes the rows.
  void ClearExistingRows();

  const std::vector<Engine::Ref<Engine::GameObject>>& Rows() const { return _rowLayouts; }

 protected:
  void OnEnable() override;
  void OnDisable() override { _languageChanged.Dispose(); }

 private:
  void CreateNewRow(const std::vector<Engine::Ref<Engine::GameObject>>& buttons);
  float SpacingFor(std::size_t buttons) const;
  void SetSpacing(Engine::GameObject& row) const;
  std::size_t ButtonsPerRow() const;

  std::vector<Engine::Ref<Engine::GameObject>> _buttonList;
  std::vector<Engine::Ref<Engine::GameObject>> _rowLayouts;
  Engine::Disposable _languageChanged;
};

}  // namespace Halfday
