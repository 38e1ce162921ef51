#pragma once
// Measures the bounds of a layout's direct child rectangles and logs their size, centre and
// centre in the layout's own space; changes nothing.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Math.h"

#include <optional>

namespace Halfday {

struct RectBounds {
  Engine::Vector2 Size;
  Engine::Vector3 Center;
  Engine::Vector2 LocalCenter;
};

class RectAutoBounds : public Engine::Component {
  HALFDAY_COMPONENT(RectAutoBounds, "Halfday::RectAutoBounds")

 public:
  static void DescribeFields(Engine::FieldList<RectAutoBounds>& f);
  void UpdateParentBounds();
  // Nullopt when the object has no child rectangles.
  std::optional<RectBounds> Measure() const;
};

}  // namespace Halfday
