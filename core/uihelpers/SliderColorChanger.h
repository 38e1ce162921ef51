#pragma once
// Tints a slider's fill by its value each frame: the end colour when empty, the start colour
// when full, whatever the slider's own range.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace Halfday {

class SliderColorChanger : public Engine::Component {
  HALFDAY_COMPONENT(SliderColorChanger, "Halfday::SliderColorChanger")

 public:
  static void DescribeFields(Engine::FieldList<SliderColorChanger>& f);

  Engine::Ref<Engine::Slider> slider;
  Engine::Ref<Engine::Image> fillImage;
  Engine::Color _colorStart{1, 1, 1, 1};
  Engine::Color _colorEnd{1, 1, 1, 1};

  static Engine::Color Tint(Engine::Color start, Engine::Color end, float value);

 protected:
  void Update() override;
};

}  // namespace Halfday
