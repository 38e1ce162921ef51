#pragma once
// Sizes a tiled background to the screen at square texels once, and keeps a scroll view's
// wheel sensitivity constant on screen while its content is zoomed.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Halfday {

class TiledBackgroundFollowsScroll : public Engine::Component {
  HALFDAY_COMPONENT(TiledBackgroundFollowsScroll, "Halfday::TiledBackgroundFollowsScroll")

 public:
  static void DescribeFields(Engine::FieldList<TiledBackgroundFollowsScroll>& f);

  Engine::Ref<Engine::ScrollRect> scrollRect;
  Engine::Ref<Engine::RectTransform> viewportRectTransform;
  Engine::Ref<Engine::RectTransform> zoomContentRectTransform;
  Engine::Ref<Engine::RawImage> rawImage;
  float rawImageScale = 1.618f;
  float BaseSensitivity = 1;

  void OnContentScaleChanged(float newScale);
  // The engine's approximate float equality: a relative 1e-6, or eight of the smallest float.
  static bool Approximately(float a, float b);

 protected:
  void Wake() override;
  void Update() override;

 private:
  float _lastScale = 1;
};

}  // namespace Halfday
