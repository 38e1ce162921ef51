#pragma once
// The parts of the XR screens that carry only their layout: the loader list's holder (its rows
// come from scene data) and the head-mounted HUD with its circular hover progress, whose one
// act ends a hover subscription it holds.
#include "devices/xr/XRLoaderContainer.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <optional>

namespace Halfday {

class UIXRLoaderConsole : public Engine::Component {
  HALFDAY_COMPONENT(UIXRLoaderConsole, "Halfday::UIXRLoaderConsole")

 public:
  static void DescribeFields(Engine::FieldList<UIXRLoaderConsole>& f) {
    f.Add("_contentTransform", &UIXRLoaderConsole::_contentTransform);
    f.Add("_containerPrefab", &UIXRLoaderConsole::_containerPrefab);
    f.Add("_xrOrigin", &UIXRLoaderConsole::_xrOrigin);
  }

 private:
  Engine::Ref<Engine::RectTransform> _contentTransform;
  Engine::Ref<XRLoaderContainer> _containerPrefab;
  Engine::Ref<Engine::GameObject> _xrOrigin;
};

class PlayerXRHUDController : public Engine::Component {
  HALFDAY_COMPONENT(PlayerXRHUDController, "Halfday::PlayerXRHUDController")

 public:
  static void DescribeFields(Engine::FieldList<PlayerXRHUDController>& f) {
    f.Add("_circleLoadImage", &PlayerXRHUDController::_circleLoadImage);
  }

  // Ends the hover subscription when one is held.
  void ObservTimeHover() {
    if (!_TimeHoverObservable) return;
    _TimeHoverObservable->Dispose();
    _TimeHoverObservable.reset();
  }
  void HoldTimeHover(Engine::Disposable subscription) { _TimeHoverObservable = std::move(subscription); }

 private:
  Engine::Ref<Engine::Image> _circleLoadImage;
  std::optional<Engine::Disposable> _TimeHoverObservable;
};

}  // namespace Halfday
