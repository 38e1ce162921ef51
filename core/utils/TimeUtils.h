#pragma once
// Second conversions of the time bar, rounded to the millisecond like a time span: halves away
// from zero. Not-a-number throws std::invalid_argument; a duration beyond a time span's range
// (about 29,227 years) throws std::overflow_error.
namespace Halfday {

class TimeUtils {
 public:
  static double ConvertToSeconds(double seconds);
  // posX pixels on the time bar (GameStatic's scale; single precision) as seconds.
  static double ConvertPositionToSeconds(float posX);
};

}  // namespace Halfday
