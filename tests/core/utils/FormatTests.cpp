/*
 * Pins down exact results for number formatting, colour-tagged log text and time conversion,
 * mostly through rows of input and expected output. The number and colour tables add the row's
 * value to a failure message, so one broken row can be told from its neighbours. The logging tests
 * put a capture in place before the call and then read back what was written. The time tests cover
 * both ways in, pixels and seconds, and the inputs that throw.
 */
#include "core/utils/Depug.h"
#include "core/utils/GameStatic.h"
#include "core/utils/NumberFormat.h"
#include "core/utils/TimeUtils.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using Halfday::Depug;
using Halfday::NumberFormat;
using Halfday::TimeUtils;

namespace {

TEST(NumberFormat, RowBoundsAndRounding) {
  // The unit is settled before rounding: 999'999 is 999.999 thousand, which rounds up to 1000k and
  // does not turn into 1M. Both negative rows keep grouped digits, however large.
  const std::pair<int, const char*> cases[] = {
      {0, "0"},           {-1234, "-1,234"},      {999, "999"},
      {9'999, "9,999"},   {10'000, "10k"},        {12'300, "12.3k"},
      {12'345, "12.35k"},  // 15 significant digits first, then half away from zero
      {99'999, "100k"},   {100'000, "100k"},      {150'000, "150k"},
      {999'999, "1000k"}, {1'000'000, "1M"},      {2'500'000, "2.5M"},
      {99'999'999, "100M"}, {100'000'000, "100M"}, {123'400'000, "123.4M"},
      {2'147'483'647, "2147.5M"}, {std::numeric_limits<int>::min(), "-2,147,483,648"},
  };
  for (auto [num, text] : cases) EXPECT_EQ(NumberFormat::GetFormat(num), text) << num;
}

TEST(Depug, LogColorWritesOneTaggedLine) {
  TestSupport::LogCapture log;
  Depug::LogColor("Saved settings", Halfday::LogColors::Red);
  // Stops the test here when nothing was captured, since the next checks index the first line.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].text, "<color=#FF0000FF>Saved settings</color>");
}

TEST(Depug, ChannelsAreClampedAndRoundedHalfToEven) {
  // Last row: 1.5 clamps to FF, -1 and NaN both give 00, and 0.2 * 255 = 51 is hex 33.
  const std::pair<Engine::Color, const char*> cases[] = {
      {{1, 0, 0, 1}, "FF0000FF"},
      {{0, 1, 1, 1}, "00FFFFFF"},
      {{0.5f, 0.5f, 0.5f, 1}, "808080FF"},                   // 127.5 goes to 128
      {{2.5f / 255, 0.5f / 255, 4.5f / 255, 0}, "02000400"},  // ties to the even byte
      {{1.5f, -1, std::nanf(""), 0.2f}, "FF000033"},
  };
  for (auto [color, hex] : cases) EXPECT_EQ(Depug::HexRGBA(color), hex) << hex;
  EXPECT_EQ(Depug::Log("x"), "<color=#000000FF>x</color>");
  TestSupport::LogCapture log;
  Depug::Log("not written", Halfday::LogColors::Green);
  // Log only returns the tagged text, whereas LogColor writes it.
  EXPECT_TRUE(log.Lines().empty());
}

TEST(TimeUtils, PositionsBecomeSecondsAtTenPixelsPerSecond) {
  EXPECT_EQ(TimeUtils::ConvertPositionToSeconds(125), 12.5);
  // 0.00449 pixels are 0.000449 s, under half a millisecond, so the result is 0; 0.006 pixels are
  // 0.0006 s and round to 0.001.
  EXPECT_EQ(TimeUtils::ConvertPositionToSeconds(0.00449f), 0);
  EXPECT_EQ(TimeUtils::ConvertPositionToSeconds(0.006f), 0.001);
  EXPECT_EQ(TimeUtils::ConvertPositionToSeconds(-0.006f), -0.001);
  EXPECT_EQ(TimeUtils::ConvertPositionToSeconds(33.33333f), 3.333);
}

TEST(TimeUtils, SecondsRoundToTheMillisecond) {
  EXPECT_EQ(TimeUtils::ConvertToSeconds(1.2344), 1.234);
  // A tie, 1234.5 ms, moves away from zero; rounding to even would give 1.234.
  EXPECT_EQ(TimeUtils::ConvertToSeconds(1.2345), 1.235);
  EXPECT_EQ(TimeUtils::ConvertToSeconds(-1.2346), -1.235);
  EXPECT_EQ(TimeUtils::ConvertToSeconds(0), 0);
}

TEST(TimeUtils, NotANumberAndHugeDurationsThrow) {
  EXPECT_THROW(TimeUtils::ConvertToSeconds(std::nan("")), std::invalid_argument);
  EXPECT_THROW(TimeUtils::ConvertToSeconds(1e15), std::overflow_error);
  EXPECT_THROW(TimeUtils::ConvertToSeconds(-1e15), std::overflow_error);
  // Infinity counts as too large, not as invalid; only NaN gives invalid_argument.
  EXPECT_THROW(TimeUtils::ConvertPositionToSeconds(std::numeric_limits<float>::infinity()), std::overflow_error);
  EXPECT_THROW(TimeUtils::ConvertPositionToSeconds(std::nanf("")), std::invalid_argument);
  EXPECT_NO_THROW(TimeUtils::ConvertToSeconds(9e11));
}

}  // namespace
