#pragma once
// The context menu's items that edit the selected connections: the markers' switch and
// spacing, the widths and the curve style. Each is shown while a connection is selected and,
// with exactly one, shows that connection's value.
#include "flowchart/graph/ContextItem.h"

namespace Engine {
class Dropdown;
class InputField;
class Slider;
class Toggle;
}  // namespace Engine

namespace Halfday::Graph {

class SetConnectionAnimationActiveToggleItem : public ContextItem {
  HALFDAY_COMPONENT(SetConnectionAnimationActiveToggleItem, "Halfday.Graph.SetConnectionAnimationActiveToggleItem")

 public:
  void OnChangeSelection() override;
  void SetIsOn(bool on);

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::Toggle> _toggle;
  std::vector<std::shared_ptr<Connection>> _connList;
  int _listener = -1;
};

// The slider's value truncated to a whole number is the markers' spacing.
class SetConnectionAnimationPointsSliderItem : public ContextItem {
  HALFDAY_COMPONENT(SetConnectionAnimationPointsSliderItem, "Halfday.Graph.SetConnectionAnimationPointsSliderItem")

 public:
  void OnChangeSelection() override;
  void SetPointCount(float value);

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::Slider> _slider;
  std::vector<std::shared_ptr<Connection>> _connList;
  int _listener = -1;
};

// Start and end width fields on the second and third child; with several connections both
// show "-", which leaves that width as it is.
class SetConnectionWidthInputItem : public ContextItem {
  HALFDAY_COMPONENT(SetConnectionWidthInputItem, "Halfday.Graph.SetConnectionWidthInputItem")

 public:
  static constexpr const char* Unchanged = "-";
  void OnChangeSelection() override;
  void SetWidth();

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::InputField> _inputFieldStart, _inputFieldEnd;
  std::vector<std::shared_ptr<Connection>> _connList;
  int _listeners[2] = {-1, -1};
};

class SetCurveStyleDropdownItem : public ContextItem {
  HALFDAY_COMPONENT(SetCurveStyleDropdownItem, "Halfday.Graph.SetCurveStyleDropdownItem")

 public:
  void OnChangeSelection() override;
  void SetCurveStyle(int option);

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Ref<Engine::Dropdown> _dropdown;
  std::vector<std::shared_ptr<Connection>> _connList;
  int _listener = -1;
};

}  // namespace Halfday::Graph
