/*
 * Three independent helpers that keep no state between calls: one derives an offset from a
 * rectangle's width, one attaches an event callback to an object, and one draws a clip's samples
 * as a mirrored bar image.
 */
#include "core/qor/QorUtils.h"

#include "core/utils/Depug.h"
#include "engine/audio/AudioClip.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Object.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace Qor {
namespace {
std::string Text(Engine::Vector2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
}  // namespace

Engine::Vector2 QorUtils::GetPositonFormRectTransform(const Engine::RectTransform& rect, Engine::Vector2 position) {
  using Halfday::Depug;
  const auto colour = Halfday::LogColors::White;
  Engine::Vector2 pivot = rect.Pivot();
  // Only x is computed: width 200 and position.x 30 give 180 - 30 = 150. Pivot and anchored
  // position are read just for the log.
  Engine::Vector2 result{0.9f * rect.SizeDelta().x - position.x, 0};
  Depug::LogColor(fmt::format("LastPosition {}", Text(position)), colour);
  Depug::LogColor(fmt::format("With Pivot {}", Text({position.x * pivot.x, position.y * pivot.y})), colour);
  Depug::LogColor(fmt::format("anchoredPosition {}", Text(rect.AnchoredPosition())), colour);
  Depug::LogColor(fmt::format("Value {}", Text(result)), colour);
  return result;
}

void QorUtils::AddEventTrigger(Engine::GameObject& object, Engine::EventTriggerType type,
                               std::function<void(Engine::BaseEventData&)> callback) {
  auto trigger = object.GetComponent<Engine::EventTrigger>();
  // An existing trigger is reused, so callbacks added in later calls gather on one component.
  if (!trigger) trigger = object.AddComponent<Engine::EventTrigger>();
  if (trigger) trigger->AddEventTrigger(type, std::move(callback));
}

Engine::PixelImage QorUtils::PaintWaveformSpectrum(const Engine::AudioClip& clip, float, int width, int height,
                                                   Engine::Color color) {
  // Has to come before the division by width below.
  if (width <= 0 || height <= 0) return {};
  const std::vector<float>& samples = clip.Samples();
  // The + 1 keeps the step above zero, so the sampling loop advances even when the clip has fewer
  // samples than the image has columns. 1000 samples over 100 columns give a step of 11 and 91
  // bars, leaving 9 columns as background.
  const std::size_t pack = samples.size() / static_cast<std::size_t>(width) + 1;
  Engine::Log::Info("pack size {}", pack);
  Engine::Log::Info("--> {}", clip.Length() > 0 ? static_cast<double>(pack) / clip.Length() : 0.0);

  std::vector<float> columns;
  // A bar shows the first sample of its pack, not the peak or average.
  for (std::size_t i = 0; i < samples.size() && columns.size() < static_cast<std::size_t>(width); i += pack)
    columns.push_back(std::abs(samples[i]));

  Engine::PixelImage image(width, height);
  auto paint = [&](int x, int y, Engine::Color c) {
    // Texture rows count up from the bottom; rows outside the image are left alone.
    if (y < 0 || y >= height) return;
    std::uint8_t* p = image.At(x, height - 1 - y);
    const float channels[] = {c.r, c.g, c.b, c.a};
    // Clamping precedes the scaling because a channel above 1 would not fit the byte; 0.5 becomes
    // 128.
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(std::clamp(channels[k], 0.0f, 1.0f) * 255));
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) paint(x, y, {0, 0, 0, 1});
  // Bars grow both ways from the middle row. With height 100, a sample of 0.5 gives y from 0 to
  // 37, covering rows 13 to 87; a sample of 1 reaches 75 and is cut off by paint's row check.
  // Silence still draws the middle pixel.
  for (std::size_t x = 0; x < columns.size(); ++x)
    for (int y = 0; y <= height * 0.75f * columns[x]; ++y) {
      paint(static_cast<int>(x), height / 2 + y, color);
      paint(static_cast<int>(x), height / 2 - y, color);
    }
  return image;
}

}  // namespace Qor
