#pragma once
// Time-bar scale of the authoring tools' clip list.
namespace Halfday {

struct GameStatic {
  static inline float TimebarWithPerMinute = 600;  // pixels per minute
  static inline float SecondPerMinute = 60;
};

}  // namespace Halfday
