/*
 * Each frame Update folds the pinch and the wheel into one signed direction, and EvaluateZoom
 * turns that into a factor on the content's scale. Finger positions are kept from frame to frame,
 * because a pinch is measured as a change of distance. FirstFrame has to find the content first;
 * without it the later zooming does nothing.
 */
#include "flowchart/graph/Zoom.h"

#include "flowchart/graph/GraphManager.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Halfday::Graph {

using Engine::Vector2;

void Zoom::DescribeFields(Engine::FieldList<Zoom>& f) {
  f.Add("contentRectTransform", &Zoom::contentRectTransform);
  f.Add("_zoomSpeed", &Zoom::_zoomSpeed);
  f.Add("_zoomSpeedMobile", &Zoom::_zoomSpeedMobile);
  f.Add("_what", &Zoom::_what);
  f.Add("_startScale", &Zoom::_startScale);
  f.Add("_scaleLimit", &Zoom::_scaleLimit);
  f.Add("_maxPinchDeltaPerFrame", &Zoom::_maxPinchDeltaPerFrame);
  f.Add("_maxScrollDeltaPerFrame", &Zoom::_maxScrollDeltaPerFrame);
}

void Zoom::FirstFrame() {
  _started = true;
  // If no manager is found among the parents, a pointer set earlier stays. The pointer is raw and
  // does not keep the manager alive.
  if (auto manager = Owner().GetComponentInParent<GraphManager>()) graphManager = manager.get();
  _hasContent = contentRectTransform != nullptr;
  if (!_hasContent) {
    Engine::Log::Error("contentRectTransform is NULL!");
    return;
  }
  contentRectTransform->Owner().LocalTransform().LocalScale = {_startScale, _startScale, _startScale};
}

void Zoom::EvaluateZoom(float zoomDirection, float zoomSpeed) {
  // Before FirstFrame _hasContent is false without meaning anything, so it counts only once
  // _started is set.
  if (!contentRectTransform || (_started && !_hasContent)) return;
  // Direction 0.25 at speed 0.6 gives the factor 1.15, taking a scale of 0.6 to 0.69. The floor of
  // 0.01 keeps the factor positive when the product is -1 or lower.
  float factor = std::max(zoomDirection * zoomSpeed + 1, 0.01f);
  Engine::Vector3& scale = contentRectTransform->Owner().LocalTransform().LocalScale;
  float s = std::clamp(factor * scale.x, _scaleLimit.x, _scaleLimit.y);
  scale = {s, s, s};
  if (graphManager) graphManager->connectionDetectionDistance = s * _what;
}

void Zoom::Update() {
  float direction = 0;
  bool pinching = false;
  auto* input = Engine::Input::InputSystem::Current();
  if (const auto* touch = input ? input->FindDevice(Engine::Input::DeviceKind::Touchscreen) : nullptr) {
    int fingers[2] = {-1, -1};
    Vector2 at[2];
    int count = 0;
    for (int i = 0; i < Engine::Input::InputDevice::MaxTouches; ++i) {
      int press = touch->FindControl("touch" + std::to_string(i) + "/press");
      if (press < 0 || touch->ControlAt(static_cast<std::size_t>(press)).Value.x < Engine::Input::DefaultPressPoint)
        continue;
      // The first two pressed touches in index order make the pinch; further ones are only
      // counted.
      if (count < 2) {
        int position = touch->FindControl("touch" + std::to_string(i) + "/position");
        fingers[count] = i;
        at[count] = touch->ControlAt(static_cast<std::size_t>(position)).Value.AsVector2();
      }
      ++count;
    }
    if (count >= 2) {
      // This frame's movement of each finger; a finger that just came down has not moved.
      Vector2 moved[2];
      for (int k = 0; k < 2; ++k) moved[k] = _lastFinger[k] == fingers[k] ? at[k] - _lastTouch[k] : Vector2{};
      float now = Engine::Length(at[0] - at[1]);
      // Taking each finger's movement off gives last frame's distance. Fingers now 200 apart and
      // before 190 give 10 * 0.01 = 0.1; a jump of 40 would give 0.4 and is held to 0.25.
      float before = Engine::Length((at[0] - moved[0]) - (at[1] - moved[1]));
      float change = std::clamp((now - before) * 0.01f, -_maxPinchDeltaPerFrame, _maxPinchDeltaPerFrame);
      pinching = true;
      direction = std::fabs(change) > 0.001f ? change : 0;
    }
    // Also done with fewer than two fingers down: the empty places store -1, so a finger that
    // lands later counts as new and causes no jump.
    for (int k = 0; k < 2; ++k) {
      _lastFinger[k] = fingers[k];
      _lastTouch[k] = at[k];
    }
  }
  if (_mouseIsOver)
    if (const auto* mouse = input ? input->FindDevice(Engine::Input::DeviceKind::Mouse) : nullptr) {
      int scroll = mouse->FindControl("scroll");
      float wheel = std::clamp(mouse->ControlAt(static_cast<std::size_t>(scroll)).Value.y, -_maxScrollDeltaPerFrame,
                               _maxScrollDeltaPerFrame);
      // A wheel value of 3, the default limit, adds 0.3. The wheel shares the pinch's speed below,
      // so at 0.6 that is a factor of 1.18.
      if (std::fabs(wheel) > 0.01f) direction += wheel * 0.1f;
    }
  IsZooming = pinching;
  if (std::fabs(direction) > 0.0001f) EvaluateZoom(direction, _zoomSpeedMobile);
}

}  // namespace Halfday::Graph
