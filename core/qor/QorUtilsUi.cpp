#include "core/qor/QorUtils.h"

#include "core/utils/Depug.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

namespace Qor {
namespace {
std::string Text(Engine::Vector2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
}  // namespace

Engine::Vector2 QorUtils::GetPositonFormRectTransform(const Engine::RectTransform& rect, Engine::Vector2 position) {
  using Halfday::Depug;
  const auto colour = Halfday::LogColors::White;
  Engine::Vector2 pivot = rect.Pivot();
  Engine::Vector2 result{0.9f * rect.SizeDelta().x - position.x, 0};
  Depug::LogColor(fmt::format("LastPosition {}", Text(position)), colour);
  Depug::LogColor(fmt::format("With Pivot {}", Text({position.x * pivot.x, position.y * pivot.y})), colour);
  Depug::LogColor(fmt::format("anchoredPosition {}", Text(rect.AnchoredPosition())), colour);
  Depug::LogColor(fmt::format("Value {}", Text(result)), colour);
  return result;
}

}  // namespace Qor
