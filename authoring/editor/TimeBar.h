/*
 * Declares the time bar's segment, the controller that owns the row of segments, and the tool
 * components around it. The controller follows the track's transforms by itself once its first
 * frame has come. ToolsController hands itself to the controller on its own first frame, and
 * UIMainTool looks the controller up when it opens.
 */
#pragma once
// The time bar above the track: one segment per minute of track (at least two), labelled
// "minute.tenth-of-a-minute-step", scrolling with the track.
#include "core/ui/BaseUI.h"
#include "engine/ui/Text.h"
#include "screens/hud/SmallScreens.h"

#include <vector>

namespace Halfday::Editor {

class ToolsController;

class TimebarUIContent : public BaseUIContent {
  HALFDAY_COMPONENT(TimebarUIContent, "Halfday::Editor::TimebarUIContent")

 public:
  static void DescribeFields(Engine::FieldList<TimebarUIContent>& f) {
    f.Add("_secoundTexts", &TimebarUIContent::_secoundTexts);
  }

  // Order matters: a text's position in this list is the digit after the point.
  std::vector<Engine::Ref<Engine::Text>> _secoundTexts;

  // Label i reads "<count>.<i>".
  void SetBarCount(int count);
};

class TimeBarController : public Engine::Component {
  HALFDAY_COMPONENT(TimeBarController, "Halfday::Editor::TimeBarController")

 public:
  static void DescribeFields(Engine::FieldList<TimeBarController>& f) {
    f.Add("_timebarUIContent", &TimeBarController::_timebarUIContent);
    f.Add("_minimumBarCount", &TimeBarController::_minimumBarCount);
    f.Add("_mainContentTransform", &TimeBarController::_mainContentTransform);
    f.Add("_timerBarContentTransform", &TimeBarController::_timerBarContentTransform);
    f.Add("_contentScrollerTrasnform", &TimeBarController::_contentScrollerTrasnform);
    f.Add("_timerBarScrollerTransform", &TimeBarController::_timerBarScrollerTransform);
  }

  // The template each segment is instantiated from; it must carry a TimebarUIContent, or no
  // segment is added.
  Engine::AssetKey _timebarUIContent;
  // The lower bound, used even when the track has no width.
  int _minimumBarCount = 2;
  // Its width decides the number of segments.
  Engine::Ref<Engine::RectTransform> _mainContentTransform;
  // Parent of new segments; when unset they go under the controller's own object.
  Engine::Ref<Engine::RectTransform> _timerBarContentTransform;
  // Its horizontal position is copied to _timerBarScrollerTransform, which keeps its own vertical
  // one.
  Engine::Ref<Engine::RectTransform> _contentScrollerTrasnform;
  Engine::Ref<Engine::RectTransform> _timerBarScrollerTransform;

  // Segments for a track this many pixels wide: floor(width / 600) + 1, at least the minimum.
  static int BarCountFor(float width, int minimum);
  // Brings the row to the count for this width; segments that stay are neither rebuilt nor
  // relabelled.
  void UpdateTimeBar(float width);
  void SetToolsController(ToolsController* controller) { _toolsController = controller; }

  // The count the last width asked for. Bars() can hold fewer when the template could not be
  // loaded or used.
  int BarCount() const { return _barCount; }
  const std::vector<Engine::Ref<TimebarUIContent>>& Bars() const { return _timerBars; }

 protected:
  void FirstFrame() override;

 private:
  // Loaded when the row first has to grow, then reused.
  Engine::Ref<Engine::GameObject> _template;
  int _barCount = 0;
  std::vector<Engine::Ref<TimebarUIContent>> _timerBars;
  // Not owned; read only for the name in the first-frame log line.
  ToolsController* _toolsController = nullptr;
};

class ToolsController : public Engine::Component {
  HALFDAY_COMPONENT(ToolsController, "Halfday::Editor::ToolsController")

 protected:
  void FirstFrame() override;
};

class UIMainTool : public BaseUI {
  HALFDAY_COMPONENT(UIMainTool, "Halfday::Editor::UIMainTool")

 public:
  static void DescribeFields(Engine::FieldList<UIMainTool>& f) { DescribeBaseFields(f); }
  void Open() override {
    BaseUI::Open();
    // Looked up again at every Open, so TimeBar() is empty until the first one.
    _timebarController = GetComponent<TimeBarController>();
  }
  const Engine::Ref<TimeBarController>& TimeBar() const { return _timebarController; }

 private:
  Engine::Ref<TimeBarController> _timebarController;
};

class UIMainToolController : public Engine::Component {
  HALFDAY_COMPONENT(UIMainToolController, "Halfday::Editor::UIMainToolController")
};

}  // namespace Halfday::Editor
