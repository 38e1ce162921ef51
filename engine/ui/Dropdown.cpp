/*
 * Keeps a chosen index into the options, mirrors it in the caption and builds the open list afresh
 * as child objects whenever it is shown. Both setters go through Set, which clamps, stores,
 * refreshes the caption and only then notifies. The list object doubles as the open flag, so
 * repeated calls to Show or Hide do nothing more. Listeners inside the list come back through Hide
 * and SetValue.
 */
#include "engine/ui/Dropdown.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Engine {

void Dropdown::SetValue(int value) { Set(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { Set(value, false); }

void Dropdown::Set(int value, bool notify) {
  // With three options 7 becomes 2 and -1 becomes 0. No options gives 0 directly, since clamp
  // needs an upper bound that is not below the lower one.
  int clamped = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
  bool changed = clamped != _value;
  _value = clamped;
  RefreshShownValue();
  // The comparison used the clamped index, so asking for 7 when 2 is already the last and chosen
  // one stays silent.
  if (changed && notify) onValueChanged.Invoke(_value);
}

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  captionText->SetText(options.empty() ? std::string() : options[static_cast<std::size_t>(_value)]);
}

void Dropdown::Show() {
  if (_list || !IsActiveAndEnabled() || !IsInteractable()) return;
  // A layer over everything: a blocker over the whole screen, then the list under the caption.
  _list = GameObject::Create("Dropdown List", OwnerRef());
  RectTransform::Ensure(*_list)->Stretch();
  auto canvas = _list->AddComponent<Canvas>();
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(ListSortingOrder);
  _list->AddComponent<GraphicRaycaster>();

  auto blocker = GameObject::Create("Blocker", _list);
  auto blockerRect = RectTransform::Ensure(*blocker);
  blockerRect->SetAnchors({0, 0}, {0, 0});
  blockerRect->SetPivot({0, 0});
  auto blockerImage = blocker->AddComponent<Image>();
  blockerImage->SetColor({0, 0, 0, 0});
  // Weak, because the dropdown owns the list whose buttons store these listeners; a strong pointer
  // would close an ownership cycle.
  std::weak_ptr<Dropdown> self = std::static_pointer_cast<Dropdown>(shared_from_this());
  blocker->AddComponent<Button>()->onClick.AddListener([self] {
    if (auto d = self.lock()) d->Hide();
  });
  // Far larger than any screen, centred on the dropdown: every press outside the list lands on it.
  blockerRect->SetAnchoredPosition({-50000, -50000});
  blockerRect->SetSizeDelta({100000, 100000});

  auto panel = GameObject::Create("Items", _list);
  auto panelRect = RectTransform::Ensure(*panel);
  // Anchored along the bottom edge with the pivot at the panel's own top, so the list hangs below.
  // Three options at the default height of 40 make it 120 tall.
  panelRect->SetAnchors({0, 0}, {1, 0});
  panelRect->SetPivot({0.5f, 1});
  panelRect->SetSizeDelta({0, itemHeight * static_cast<float>(options.size())});
  panelRect->SetAnchoredPosition({0, 0});
  panel->AddComponent<Image>()->SetColor(listColor);
  for (std::size_t i = 0; i < options.size(); ++i) {
    auto item = GameObject::Create("Item " + std::to_string(i), panel);
    auto rect = RectTransform::Ensure(*item);
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, itemHeight});
    // At height 40, item 2 starts 80 below the panel's top.
    rect->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
    auto background = item->AddComponent<Image>();
    background->SetColor(static_cast<int>(i) == _value ? Color{1, 1, 1, 0.15f} : Color{1, 1, 1, 0});
    auto button = item->AddComponent<Button>();
    button->targetGraphic = background;
    int index = static_cast<int>(i);
    button->onClick.AddListener([self, index] {
      if (auto d = self.lock()) {
        // Closing first lets a value listener find the dropdown already collapsed.
        d->Hide();
        d->SetValue(index);
      }
    });
    auto label = GameObject::Create("Item Label", item);
    RectTransform::Ensure(*label)->Stretch();
    auto text = label->AddComponent<Text>();
    text->SetText(options[i]);
    text->SetFontSize(itemFontSize);
    text->SetColor(itemTextColor);
    text->SetAlignment(TextAnchor::MiddleLeft);
    text->SetRaycastTarget(false);
  }
}

void Dropdown::Hide() {
  if (!_list) return;
  GameObject::Destroy(_list);
  _list = nullptr;
}

void Dropdown::OnPointerClick(PointerEventData& data) {
  if (data.pointerId < -1) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }
void Dropdown::OnCancel(BaseEventData&) { Hide(); }

void Dropdown::OnDisable() {
  // The list is a separate child object, so disabling just this component would otherwise leave it
  // open.
  Hide();
  Selectable::OnDisable();
}

}  // namespace Engine
