#pragma once
// A one-line or multi-line text entry: while selected it takes typed text and edit keys
// (backspace removes the last character, return ends the edit or adds a line), up to a
// character limit; the placeholder shows while empty. The caret stays at the end.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <string>

namespace Engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler, public ISubmitHandler {
  HALFDAY_COMPONENT(InputField, "Engine.InputField")

 public:
  static void DescribeFields(FieldList<InputField>& f);
  const std::string& GetText() const { return _text; }
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  bool IsFocused() const { return _focused; }

  std::shared_ptr<Text> textComponent;
  std::shared_ptr<Graphic> placeholder;
  int characterLimit = 0;  // 0: none (in characters)
  bool multiLine = false;
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;
  UIEvent<const std::string&> onSubmit;

  void OnPointerClick(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;
  void OnSubmit(BaseEventData&) override {}
  void OnTextInput(const std::string& text) override;
  void OnEditKey(int key) override;

 protected:
  void OnEnable() override;

 private:
  void Set(std::string text, bool notify);
  void Show();
  std::string _text;
  bool _focused = false;
};

// Counts UTF-8 characters (code points).
std::size_t Utf8Length(std::string_view s);

}  // namespace Engine
