#pragma once
// The debug canvas (pooled as "UIDebug"): its toggles mirror four developer flags of
// DebugManager, its tabs switch between the panels of _panelList, and MoveScene jumps the
// selected character to a typed scene, as if the player had picked it on the map.
#include "core/ui/BaseUI.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"

#include <vector>

namespace Halfday {

class UIDebug : public BaseUI {
  HALFDAY_COMPONENT(UIDebug, "Halfday::UIDebug")

 public:
  static void DescribeFields(Engine::FieldList<UIDebug>& f) { DescribeBaseFields(f); }
};

class UIDebugController : public Engine::Component {
  HALFDAY_COMPONENT(UIDebugController, "Halfday::UIDebugController")

 public:
  static void DescribeFields(Engine::FieldList<UIDebugController>& f);

  static constexpr int SortingOrder = 100;

  // Without a running dialogue system or a typed scene, nothing. Otherwise IsDay takes the
  // toggle, the typed scene becomes the selected actor's DayNode or NightNode (a Lua string
  // set through the store, never Lua source) and the actor is picked.
  void MoveScene();
  // Asks the timeline list to show or hide.
  void ShowAllVideoInTimeline();
  // Only the panel at index stays on; an index outside the list switches every panel off.
  void OpenPanel(int index);

  Engine::Ref<Engine::Toggle> _isDayToggle;
  Engine::Ref<Engine::Dropdown> _characterDropdown;
  Engine::Ref<Engine::Toggle> _showAllVideoToggle;
  Engine::Ref<Engine::Toggle> _enableVideoPlayerToggle;
  Engine::Ref<Engine::Toggle> _canPlayPreviousScenesToggle;
  Engine::Ref<Engine::Toggle> _forceEnableChoiceFeedbackToggle;
  std::vector<Engine::Ref<Engine::GameObject>> _panelList;
  Engine::Ref<Engine::InputField> _inputMoveScene;

 protected:
  void Wake() override;
  void FirstFrame() override;

 private:
  // Each change of the toggle's state, read every frame for the component's life.
  void Mirror(const Engine::Ref<Engine::Toggle>& toggle, std::function<void(bool)> write);

  Engine::Ref<UIDebug> _uiDebug;
};

// A tab of the debug canvas: its button opens the controller's panel at _index.
class DebugPanelTab : public Engine::Component {
  HALFDAY_COMPONENT(DebugPanelTab, "Halfday::DebugPanelTab")

 public:
  static void DescribeFields(Engine::FieldList<DebugPanelTab>& f) {
    f.Add("_controller", &DebugPanelTab::_controller).Add("_index", &DebugPanelTab::_index);
    f.AddOperation("Open", &DebugPanelTab::Open);
  }
  void Open();

  Engine::Ref<UIDebugController> _controller;
  int _index = 0;
};

}  // namespace Halfday
