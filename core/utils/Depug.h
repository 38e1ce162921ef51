#pragma once
// Coloured log lines: "<color=#RRGGBBAA>message</color>". The colour is only a reading aid in
// the log; nothing depends on it.
#include "engine/kernel/Math.h"

#include <string>
#include <string_view>

namespace Halfday {

// The colours callers pass.
namespace LogColors {
inline constexpr Engine::Color Red{1, 0, 0, 1};
inline constexpr Engine::Color Green{0, 1, 0, 1};
inline constexpr Engine::Color Blue{0, 0, 1, 1};
inline constexpr Engine::Color Cyan{0, 1, 1, 1};
inline constexpr Engine::Color Magenta{1, 0, 1, 1};
inline constexpr Engine::Color Yellow{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Engine::Color White{1, 1, 1, 1};
inline constexpr Engine::Color Grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Engine::Color Black{0, 0, 0, 1};
}  // namespace LogColors

class Depug {
 public:
  // Writes the tagged line to the engine log (info level).
  static void LogColor(std::string_view message, Engine::Color color);
  // The tagged text without writing it; no colour means opaque black.
  static std::string Log(std::string_view message);
  static std::string Log(std::string_view message, Engine::Color color);
  // Eight upper-case hex digits, red, green, blue, alpha: each channel clamped to 0..1, scaled
  // to 0..255 and rounded half to even.
  static std::string HexRGBA(Engine::Color color);
};

}  // namespace Halfday
