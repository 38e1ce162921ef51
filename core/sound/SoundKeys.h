#pragma once
// Clip names used by the sound manager's test switches.
#include <string_view>

namespace Halfday {

struct SFXKey {
  static constexpr std::string_view Jump = "Jump";
};

struct MusicKey {
  static constexpr std::string_view Ziririv = "Ziririv";
};

}  // namespace Halfday
