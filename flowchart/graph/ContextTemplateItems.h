#pragma once
// The context menu's items that edit the graph's template for new connections (always
// shown): its line's start and end width, and its curve style.
#include "flowchart/graph/ContextItem.h"

namespace Engine {
class Dropdown;
class InputField;
}  // namespace Engine

namespace Halfday::Graph {

class DefaultConnectionWidthInputItem : public ContextItem {
  HALFDAY_COMPONENT(DefaultConnectionWidthInputItem, "Halfday.Graph.DefaultConnectionWidthInputItem")

 public:
  void OnChangeSelection() override;
  void SetWidth();

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Connection* Template();
  Engine::Ref<Engine::InputField> _inputFieldStart, _inputFieldEnd;
  int _listeners[2] = {-1, -1};
};

class DefaultCurveStyleDropdownItem : public ContextItem {
  HALFDAY_COMPONENT(DefaultCurveStyleDropdownItem, "Halfday.Graph.DefaultCurveStyleDropdownItem")

 public:
  void OnChangeSelection() override { Show(true); }
  void SetDropdown(int option);

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Connection* Template();
  Engine::Ref<Engine::Dropdown> _dropdown;
  int _listener = -1;
};

}  // namespace Halfday::Graph
