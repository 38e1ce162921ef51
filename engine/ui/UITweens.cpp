/*
 * Builds tweens from pairs of closures, one reading a component's property and one writing it, and
 * hands them to Tweens with the end value and duration. The closures capture weak references, so a
 * running tween does not keep its component alive. If the component is gone, a getter returns a
 * plain fallback value and a setter does nothing.
 */
#include "engine/ui/UITweens.h"

namespace Engine::UITweens {

namespace {
// The tween holds the component weakly: a destroyed one ends the tween before its setter runs.
template <typename T>
std::weak_ptr<T> Weak(const Ref<T>& ref) {
  return ref;
}
}  // namespace

Tween Fade(const Ref<CanvasGroup>& group, float endAlpha, double duration) {
  auto weak = Weak(group);
  return Tweens::Fade(
      group, [weak] { auto g = weak.lock(); return g ? g->Alpha() : 0.0f; },
      [weak](float a) { if (auto g = weak.lock()) g->SetAlpha(a); }, endAlpha, duration);
}

Tween Fade(const Ref<Graphic>& graphic, float endAlpha, double duration) {
  auto weak = Weak(graphic);
  return Tweens::Fade(
      graphic, [weak] { auto g = weak.lock(); return g ? g->GetColor().a : 0.0f; },
      [weak](float a) { if (auto g = weak.lock()) g->SetAlpha(a); }, endAlpha, duration);
}

Tween Colour(const Ref<Graphic>& graphic, Color end, double duration) {
  auto weak = Weak(graphic);
  // The closures don't reveal which component they act on, so the graphic is also passed as the
  // last argument, the target by which the tween can be found and killed.
  return Tweens::To<Color>([weak] { auto g = weak.lock(); return g ? g->GetColor() : Color{}; },
                           [weak](Color c) { if (auto g = weak.lock()) g->SetColor(c); }, end, duration, graphic);
}

Tween MaterialColour(const Ref<Graphic>& graphic, const std::string& property, Color end, double duration) {
  auto weak = Weak(graphic);
  return Tweens::To<Color>(
      [weak, property] {
        auto g = weak.lock();
        // Reading goes through GetMaterial and falls back to white when there is no material or
        // the property is not set. Writing goes through InstanceMaterial instead, so the change is
        // made on the graphic's own material.
        return g && g->GetMaterial() ? g->GetMaterial()->GetColor(property, {1, 1, 1, 1}) : Color{1, 1, 1, 1};
      },
      [weak, property](Color c) { if (auto g = weak.lock()) g->InstanceMaterial().SetColor(property, c); }, end,
      duration, graphic);
}

Tween AnchorPosition(const Ref<RectTransform>& rect, Vector2 end, double duration) {
  auto weak = Weak(rect);
  return Tweens::To<Vector2>([weak] { auto r = weak.lock(); return r ? r->AnchoredPosition() : Vector2{}; },
                             [weak](Vector2 v) { if (auto r = weak.lock()) r->SetAnchoredPosition(v); }, end, duration,
                             rect);
}

Tween AnchorPositionX(const Ref<RectTransform>& rect, float endX, double duration) {
  auto weak = Weak(rect);
  return Tweens::To<float>([weak] { auto r = weak.lock(); return r ? r->AnchoredPosition().x : 0.0f; },
                           [weak](float x) {
                             // y is read afresh at each write rather than captured at the start,
                             // so other movement along y is kept: if something shifts y from 40 to
                             // 55 midway, the next step writes its x with 55.
                             if (auto r = weak.lock()) r->SetAnchoredPosition({x, r->AnchoredPosition().y});
                           },
                           endX, duration, rect);
}

Tween SliderValue(const Ref<Slider>& slider, float end, double duration) {
  auto weak = Weak(slider);
  return Tweens::To<float>([weak] { auto s = weak.lock(); return s ? s->Value() : 0.0f; },
                           [weak](float v) { if (auto s = weak.lock()) s->SetValue(v); }, end, duration, slider);
}

}  // namespace Engine::UITweens
