/*
 * Blends two colours by the slider's value and writes the result to the fill image on each update,
 * doing nothing while either reference is not alive.
 */
#include "core/uihelpers/SliderColorChanger.h"

#include <algorithm>

namespace Halfday {

void SliderColorChanger::DescribeFields(Engine::FieldList<SliderColorChanger>& f) {
  f.Add("slider", &SliderColorChanger::slider);
  f.Add("fillImage", &SliderColorChanger::fillImage);
  f.Add("_colorStart", &SliderColorChanger::_colorStart);
  f.Add("_colorEnd", &SliderColorChanger::_colorEnd);
}

// Each channel runs from end at 0 to start at 1: red 0 to 1 at value 0.25 gives 0.25. Values
// outside 0..1 are clamped.
Engine::Color SliderColorChanger::Tint(Engine::Color start, Engine::Color end, float value) {
  const float t = std::clamp(value, 0.0f, 1.0f);
  return {end.r + (start.r - end.r) * t, end.g + (start.g - end.g) * t, end.b + (start.b - end.b) * t,
          end.a + (start.a - end.a) * t};
}

void SliderColorChanger::Update() {
  if (!Engine::Alive(slider) || !Engine::Alive(fillImage)) return;
  fillImage->SetColor(Tint(_colorStart, _colorEnd, slider->Value()));
}

}  // namespace Halfday
