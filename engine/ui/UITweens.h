#pragma once
// Tweens of UI properties, each targeting the component it animates (so killing by that
// component stops it, and it ends quietly when the component is destroyed).
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace Engine::UITweens {

Tween Fade(const Ref<CanvasGroup>& group, float endAlpha, double duration);
Tween Fade(const Ref<Graphic>& graphic, float endAlpha, double duration);
Tween Colour(const Ref<Graphic>& graphic, Color end, double duration);
// A material colour property ("_Color" tints the graphic).
Tween MaterialColour(const Ref<Graphic>& graphic, const std::string& property, Color end, double duration);
Tween AnchorPosition(const Ref<RectTransform>& rect, Vector2 end, double duration);
Tween AnchorPositionX(const Ref<RectTransform>& rect, float endX, double duration);
Tween SliderValue(const Ref<Slider>& slider, float end, double duration);

}  // namespace Engine::UITweens
