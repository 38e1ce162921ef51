#pragma once
// The virtual mouse's debug canvas, above every screen: each frame its texts show the virtual
// mouse's state, and the lines under the two parents are made again from the text template, one
// per back button on the stack (oldest first) and, with a touchscreen, one per touch 0 to 2.
// It only reads.
#include "core/ui/BaseUI.h"
#include "devices/input/VirtualMouse.h"
#include "engine/ui/Text.h"

#include <array>

namespace Halfday {

class UIVirtualMouseDebugController : public BaseUI {
  HALFDAY_COMPONENT(UIVirtualMouseDebugController, "Halfday::UIVirtualMouseDebugController")

 public:
  static constexpr int SortingOrder = 5000;
  static constexpr int TouchLines = 3;

  static void DescribeFields(Engine::FieldList<UIVirtualMouseDebugController>& f);

  Engine::Ref<Halfday::VirtualMouse> VirtualMouse;
  Engine::Ref<Engine::Text> _textTemplate;
  Engine::Ref<Engine::Text> _cursorStateText, _previousPositionText, _currentPositionText, _inputDeltaText,
      _VRPanDeltaText, _timelinePanDeltaText, _isInTimelineControlText, _currentSelectableText, _lastSelectableText,
      _lastButtonPressText, _zoomValueText, _lastActionText;
  Engine::Ref<Engine::GameObject> _cacheBackButtonParent, _touchParent;

 protected:
  void Wake() override;
  void FirstFrame() override;
  void Update() override;

 private:
  void ShowState(Halfday::VirtualMouse& mouse);
  void RebuildBackButtons(Halfday::VirtualMouse& mouse);
  void RebuildTouches();
  void AddLine(const Engine::Ref<Engine::GameObject>& parent, std::string text);

  std::array<Engine::Vector2, TouchLines> _lastTouchPositions{};
};

}  // namespace Halfday
