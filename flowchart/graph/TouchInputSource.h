#pragma once
// The kit's input source: the primary touch of the touchscreen, the left mouse button standing
// in for it where there is a mouse (a desktop window). Each run of the update hook compares the
// press with the last run's: a new press raises down, every run while it is held farther than
// 0.1 pixel from where it went down raises drag, the release raises up, and every run ends with
// hover. The aux key (left shift) held keeps the selection on a press. Graph managers add one
// only when their scene data asks for editing.
#include "flowchart/graph/InputManager.h"

#include <string>

namespace Halfday::Graph {

class TouchInputSource : public InputManager {
  HALFDAY_COMPONENT(TouchInputSource, "Halfday.Graph.TouchInputSource")

 public:
  static void DescribeFields(Engine::FieldList<TouchInputSource>& f);
  static constexpr float DragThreshold = 0.1f;  // pixels

  // A keyboard control name.
  std::string aux0Key = "leftShift";

  Engine::Vector3 ScreenPointerPosition() override;
  bool PointerPress() const override;
  bool Aux0KeyPress() const override;
  void OnUpdate() override;
  // Nothing raises it from a key: an application calls it.
  void OnDeleteKeyPressed() { e_OnDelete.Invoke(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Vector3 _initialMousePos;
  Engine::Vector3 _lastPointerPos;
  bool _wasPressed = false;
};

}  // namespace Halfday::Graph
