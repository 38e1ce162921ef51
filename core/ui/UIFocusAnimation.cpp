/*
 * Scales an image up and down as its control gains and loses focus. Wake turns the configured
 * factors into final scales, OnEnable applies one directly, and FirstFrame hooks pointer and
 * selection events to Focus and UnFocus, which tween between the two. An image that is no longer
 * alive turns each scale change into a no-op.
 */
#include "core/ui/UIFocusAnimation.h"

#include "core/qor/QorUtils.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Selectable.h"

namespace Halfday {

void UIFocusAnimation::DescribeFields(Engine::FieldList<UIFocusAnimation>& f) {
  f.Add("_image", &UIFocusAnimation::_image);
  f.Add("_focusScale", &UIFocusAnimation::_focusScale);
  f.Add("_unfocusScale", &UIFocusAnimation::_unfocusScale);
  f.Add("_tweenDuration", &UIFocusAnimation::_tweenDuration);
  f.Add("_ease", &UIFocusAnimation::_ease);
  f.AddOperation("Focus", &UIFocusAnimation::Focus);
  f.AddOperation("UnFocus", &UIFocusAnimation::UnFocus);
}

void UIFocusAnimation::Wake() {
  _originalScale = Engine::Alive(_image) ? _image->Owner().LocalTransform().LocalScale : Engine::Vector3{1, 1, 1};
  // The factors are overwritten with the results, so this must run once only: a factor of 1.1 on
  // an image scaled 2 becomes 2.2, and a second pass would multiply again.
  _focusScale = Scale(_focusScale, _originalScale);
  _unfocusScale = Scale(_unfocusScale, _originalScale);
}

void UIFocusAnimation::OnEnable() {
  if (!Engine::Alive(_image)) return;
  Engine::EventSystem* events = Engine::EventSystem::Current();
  // Without an event system the control counts as not selected.
  bool selected = events && events->CurrentSelectedGameObject() == &Owner();
  SetScale(selected ? _focusScale : _unfocusScale);
}

void UIFocusAnimation::FirstFrame() {
  std::weak_ptr<UIFocusAnimation> weak = std::static_pointer_cast<UIFocusAnimation>(shared_from_this());
  // Wraps a member function as an event handler. Both tests are needed: the lock fails once the
  // memory is gone, while Alive also catches a component already destroyed but still referenced.
  auto on = [weak](void (UIFocusAnimation::*call)()) {
    return [weak, call](Engine::BaseEventData&) {
      if (auto self = weak.lock(); self && Engine::Alive(self)) ((*self).*call)();
    };
  };
  Qor::QorUtils::AddEventTrigger(Owner(), Engine::EventTriggerType::PointerEnter, [weak](Engine::BaseEventData&) {
    auto self = weak.lock();
    if (!self || !Engine::Alive(self) || !Engine::Alive(self->_image)) return;
    // A pointer over a button that cannot be pressed does not grow it; a controller's select does.
    auto selectable = self->_image->Owner().GetComponent<Engine::Selectable>();
    // The Selectable is looked up on the image's object, which need not be the owner; an image
    // without one always grows.
    if (!selectable || selectable->Interactable()) self->Focus();
  });
  Qor::QorUtils::AddEventTrigger(Owner(), Engine::EventTriggerType::PointerExit, on(&UIFocusAnimation::UnFocus));
  Qor::QorUtils::AddEventTrigger(Owner(), Engine::EventTriggerType::Select, on(&UIFocusAnimation::Focus));
  Qor::QorUtils::AddEventTrigger(Owner(), Engine::EventTriggerType::Deselect, on(&UIFocusAnimation::UnFocus));
  // Started after the triggers are added; it sets the resting scale directly, without a tween.
  StartRoutine(RestAfterAFrame());
}

Engine::Routine UIFocusAnimation::RestAfterAFrame() {
  co_await Engine::WaitNextFrame{};
  SetScale(_unfocusScale);
}

void UIFocusAnimation::Focus() { TweenTo(_focusScale); }
void UIFocusAnimation::UnFocus() { TweenTo(_unfocusScale); }

// Focus and UnFocus share this path, so both use the same duration and ease.
void UIFocusAnimation::TweenTo(Engine::Vector3 scale) {
  if (!Engine::Alive(_image)) return;
  // The object of the image is the tween's target, so it ends with the image.
  Engine::Tweens::Scale(_image->Owner().shared_from_this(), scale, _tweenDuration).SetEase(_ease);
}

// Takes effect at once, for the moments when no animation is wanted: enabling and the first rest.
void UIFocusAnimation::SetScale(Engine::Vector3 scale) {
  if (!Engine::Alive(_image)) return;
  _image->Owner().LocalTransform().LocalScale = scale;
}

// Adds the component type to the global registry.
void RegisterUIHelperComponents() { Engine::ComponentRegistry::Global().Register<UIFocusAnimation>(); }

}  // namespace Halfday
