/*
 * Folds the world corners of the child rectangles into one axis-aligned box. Measure does the
 * arithmetic, and UpdateParentBounds, the operation offered to scene data, prints its result or
 * stays silent when there is none.
 */
#include "authoring/nodes/RectAutoBounds.h"

#include "core/utils/Depug.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace Halfday {

void RectAutoBounds::DescribeFields(Engine::FieldList<RectAutoBounds>& f) {
  f.AddOperation("UpdateParentBounds", &RectAutoBounds::UpdateParentBounds);
}

std::optional<RectBounds> RectAutoBounds::Measure() const {
  auto self = Owner().GetComponent<Engine::RectTransform>();
  if (!self) return std::nullopt;
  constexpr float inf = std::numeric_limits<float>::infinity();
  // The limits start inverted so that the first corner replaces all four. Corners spanning (10,
  // 20) to (30, 60) end as size (20, 40) and centre (20, 40).
  float minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  bool any = false;
  for (const auto& child : Owner().Children()) {
    auto rect = child ? child->GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect) continue;
    any = true;
    for (const auto& corner : rect->GetWorldCorners()) {
      minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
      minY = std::min(minY, corner.y), maxY = std::max(maxY, corner.y);
    }
  }
  // With no child rectangle the limits are still infinite, and the centre would come out as NaN.
  if (!any) return std::nullopt;
  const Engine::Vector2 center{(minX + maxX) / 2, (minY + maxY) / 2};
  // The world centre gets z 0 whatever depth the children have; the owner's inverse world matrix
  // gives the local one.
  return RectBounds{{maxX - minX, maxY - minY}, {center.x, center.y, 0}, self->WorldMatrix().Inverse().Apply(center)};
}

void RectAutoBounds::UpdateParentBounds() {
  auto bounds = Measure();
  if (!bounds) return;
  Depug::LogColor(fmt::format("Size: ({:.2f}, {:.2f}) center: ({:.2f}, {:.2f}, {:.2f}) localCenter: ({:.2f}, {:.2f}) ",
                              bounds->Size.x, bounds->Size.y, bounds->Center.x, bounds->Center.y, bounds->Center.z,
                              bounds->LocalCenter.x, bounds->LocalCenter.y),
                  Engine::Color{0.4980392f, 1, 0.8313726f, 1});
}

}  // namespace Halfday
