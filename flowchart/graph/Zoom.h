#pragma once
// Scales the flowchart's content uniformly between limits, by pinch or by the wheel while the
// pointer is over it, and keeps the graph's connection pick distance in step with the scale.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/EventInterfaces.h"

#include <memory>

namespace Engine {
class RectTransform;
}

namespace Halfday::Graph {

class GraphManager;

class Zoom : public Engine::Component, public Engine::IPointerEnterHandler, public Engine::IPointerExitHandler {
  HALFDAY_COMPONENT(Zoom, "Halfday.Graph.Zoom")

 public:
  static void DescribeFields(Engine::FieldList<Zoom>& f);

  std::shared_ptr<Engine::RectTransform> contentRectTransform;
  GraphManager* graphManager = nullptr;
  float _zoomSpeed = 1;
  float _zoomSpeedMobile = 0.6f;
  float _what = 15;  // pick distance at scale 1
  float _startScale = 0.6f;
  Engine::Vector2 _scaleLimit{0.1f, 1.2f};
  float _maxPinchDeltaPerFrame = 0.25f;
  float _maxScrollDeltaPerFrame = 3;
  bool IsZooming = false;  // two touches are in progress this frame

  void EvaluateZoom(float zoomDirection, float zoomSpeed);
  bool MouseIsOver() const { return _mouseIsOver; }
  void OnPointerEnter(Engine::PointerEventData&) override { _mouseIsOver = true; }
  void OnPointerExit(Engine::PointerEventData&) override { _mouseIsOver = false; }

 protected:
  void FirstFrame() override;
  void Update() override;

 private:
  bool _mouseIsOver = false;
  bool _started = false;
  bool _hasContent = false;
  Engine::Vector2 _lastTouch[2];
  int _lastFinger[2] = {-1, -1};
};

}  // namespace Halfday::Graph
