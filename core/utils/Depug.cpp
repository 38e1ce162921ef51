/*
 * Builds colour-tagged text and can send it to the engine log. LogColor goes through Log, which
 * gets its hex digits from HexRGBA.
 */
#include "core/utils/Depug.h"

#include "engine/kernel/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Halfday {

namespace {
unsigned ToByte(float channel) {
  // Clamping lets NaN through, and converting it to an integer is undefined.
  if (std::isnan(channel)) return 0;
  // nearbyint rounds half to even in the default rounding mode.
  return static_cast<unsigned>(std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

// Colour (1, 0.5, 0, 1) gives FF8000FF, as 127.5 rounds to 128.
std::string Depug::HexRGBA(Engine::Color color) {
  return fmt::format("{:02X}{:02X}{:02X}{:02X}", ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
}

std::string Depug::Log(std::string_view message, Engine::Color color) {
  return fmt::format("<color=#{}>{}</color>", HexRGBA(color), message);
}

std::string Depug::Log(std::string_view message) { return Log(message, LogColors::Black); }

void Depug::LogColor(std::string_view message, Engine::Color color) { Engine::Log::Info(Log(message, color)); }

}  // namespace Halfday
