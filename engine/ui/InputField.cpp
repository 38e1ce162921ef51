/*
 * Holds the entry's text as UTF-8 and funnels set, typed and erased text through Set, which
 * filters, limits, stores, shows and then notifies. Selection turns focus on and off, and typing
 * or edit keys count only with focus.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/Text.h"

namespace Engine {

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

namespace {
// The first `count` characters of s.
std::string Utf8Prefix(const std::string& s, std::size_t count) {
  // Bytes of the form 10xxxxxx continue a character, so the cut falls before a lead byte: "aéb"
  // with count 2 returns at byte 3, giving "aé".
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == count) return s.substr(0, i);
  return s;
}
}  // namespace

void InputField::SetText(std::string text) { Set(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

void InputField::Set(std::string text, bool notify) {
  if (!multiLine) std::erase(text, '\n');
  if (characterLimit > 0 && Utf8Length(text) > static_cast<std::size_t>(characterLimit))
    text = Utf8Prefix(text, static_cast<std::size_t>(characterLimit));
  // Compared after filtering, so typing into a full field raises no event.
  if (text == _text) return;
  _text = std::move(text);
  Show();
  if (notify) onValueChanged.Invoke(_text);
}

void InputField::Show() {
  if (textComponent) textComponent->SetText(_text);
  if (placeholder) placeholder->SetEnabled(_text.empty());
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  Show();
}

void InputField::OnPointerClick(PointerEventData& data) {
  // Ids below -1 are the right and middle buttons.
  if (data.pointerId < -1 || !IsInteractable()) return;
  Select();
}

void InputField::OnSelect(BaseEventData& data) {
  Selectable::OnSelect(data);
  _focused = IsInteractable();
}

void InputField::OnDeselect(BaseEventData& data) {
  Selectable::OnDeselect(data);
  if (!_focused) return;
  // Cleared before the event, so a handler that deselects again cannot end the edit twice.
  _focused = false;
  onEndEdit.Invoke(_text);
}

void InputField::OnTextInput(const std::string& text) {
  if (!_focused || !IsInteractable()) return;
  Set(_text + text, true);
}

void InputField::OnEditKey(int keyValue) {
  if (!_focused) return;
  auto key = static_cast<Key>(keyValue);
  if (key == Key::Backspace && !_text.empty()) {
    // Steps back over continuation bytes: for "é" (two bytes) end goes from 1 to 0.
    std::size_t end = _text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xC0) == 0x80) --end;
    Set(_text.substr(0, end), true);
  } else if (key == Key::Return) {
    if (multiLine) {
      Set(_text + "\n", true);
      return;
    }
    // Raised while still focused, before the selection goes.
    onSubmit.Invoke(_text);
    if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(static_cast<GameObject*>(nullptr));
  } else if (key == Key::Escape) {
    // Escape keeps the typed text and raises no onSubmit.
    if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(static_cast<GameObject*>(nullptr));
  }
}

}  // namespace Engine
