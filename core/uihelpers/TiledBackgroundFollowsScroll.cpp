/*
 * Wake sets the background's texture repeat from the screen's proportions. Update then watches the
 * content's x scale and, when it changes, divides the base scroll sensitivity by it.
 */
#include "core/uihelpers/TiledBackgroundFollowsScroll.h"

#include "engine/kernel/Log.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Halfday {

void TiledBackgroundFollowsScroll::DescribeFields(Engine::FieldList<TiledBackgroundFollowsScroll>& f) {
  f.Add("scrollRect", &TiledBackgroundFollowsScroll::scrollRect);
  f.Add("viewportRectTransform", &TiledBackgroundFollowsScroll::viewportRectTransform);
  f.Add("zoomContentRectTransform", &TiledBackgroundFollowsScroll::zoomContentRectTransform);
  f.Add("rawImage", &TiledBackgroundFollowsScroll::rawImage);
  f.Add("rawImageScale", &TiledBackgroundFollowsScroll::rawImageScale);
  f.Add("BaseSensitivity", &TiledBackgroundFollowsScroll::BaseSensitivity);
}

// The tiny floor keeps the tolerance above zero, so that two zeros still pass the strict
// comparison.
bool TiledBackgroundFollowsScroll::Approximately(float a, float b) {
  const float tolerance =
      std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
  return std::fabs(b - a) < tolerance;
}

void TiledBackgroundFollowsScroll::Wake() {
  // From here on the field holds the reciprocal. With 1.618 on a 1920 x 1080 screen it becomes
  // 0.618, and the rectangle is about 1.099 wide and 0.618 high.
  rawImageScale = 1.0f / rawImageScale;
  const float height = Engine::Screen::Height();
  if (!Engine::Alive(rawImage) || !(height > 0)) return;
  rawImage->SetUvRect({0, 0, Engine::Screen::Width() / height * rawImageScale, rawImageScale});
}

void TiledBackgroundFollowsScroll::Update() {
  if (!Engine::Alive(zoomContentRectTransform)) return;
  const float scale = zoomContentRectTransform->Owner().LocalTransform().LocalScale.x;
  if (Approximately(scale, _lastScale)) return;
  // Stored before the call, so a zoom resting at 0 warns once and not on every frame.
  _lastScale = scale;
  OnContentScaleChanged(scale);
}

void TiledBackgroundFollowsScroll::OnContentScaleChanged(float newScale) {
  if (!Engine::Alive(scrollRect)) return;
  // A zoom of 0 would give an endless sensitivity: keep the last one.
  if (newScale == 0) {
    Engine::Log::Warning("TiledBackgroundFollowsScroll on '{}': a zoom of 0 keeps the scroll sensitivity",
                         Owner().Name());
    return;
  }
  // With a base of 1, a zoom of 2 gives 0.5 and a zoom of 0.5 gives 2.
  scrollRect->scrollSensitivity = BaseSensitivity / newScale;
}

}  // namespace Halfday
