#pragma once
// A dropdown: a caption showing the chosen option; clicking opens a list of the options on
// top of everything (its own canvas layer, with a blocker behind it that closes it), and
// choosing one sets the value.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <string>
#include <vector>

namespace Engine {

class Text;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
  HALFDAY_COMPONENT(Dropdown, "Engine.Dropdown")

 public:
  static void DescribeFields(FieldList<Dropdown>& f);
  static constexpr int ListSortingOrder = 30000;

  std::vector<std::string> options;
  std::shared_ptr<Text> captionText;
  float itemHeight = 40;
  int itemFontSize = 20;
  Color listColor{0.15f, 0.15f, 0.18f, 1};
  Color itemTextColor{1, 1, 1, 1};
  UIEvent<int> onValueChanged;

  int Value() const { return _value; }
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  void RefreshShownValue();
  void Show();
  void Hide();
  bool IsExpanded() const { return _list != nullptr; }
  // The list's objects while shown (items are named "Item <index>").
  GameObject* List() const { return _list.get(); }

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(BaseEventData& data) override;
  void OnCancel(BaseEventData& data) override;

 protected:
  void OnDisable() override;

 private:
  void Set(int value, bool notify);
  int _value = 0;
  Ref<GameObject> _list;
};

}  // namespace Engine
