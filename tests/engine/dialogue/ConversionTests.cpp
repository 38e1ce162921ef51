/*
 * Pins down how a LuaValue turns into text, int, bool and float, when two values count as equal,
 * and how StoryList keeps several entries in one text. The conversions are checked as a table, one
 * row per value with its four expected results, so rules that differ between them stand side by
 * side.
 */
#include "engine/dialogue/LuaValue.h"
#include "engine/dialogue/StoryList.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Engine::LuaValue;

namespace {

struct ConversionCase {
  LuaValue value;
  std::string text;
  int asInt;
  bool asBool;
  double asFloat;
};

TEST(LuaConversions, OneTableForEveryKindOfValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Numbers turn into int by cutting towards zero and are held to the int range: -2.9 gives -2 and
  // 5000000000 gives 2147483647. Text must be a whole integer, with outer spaces and a sign
  // allowed, so "2.5" is 0 as int but 2.5 as float. A number is true unless zero, while text is
  // true only when it spells "true" in any case, so "17" is false.
  const ConversionCase cases[] = {
      {LuaValue(), "", 0, false, 0},
      {LuaValue(true), "true", 1, true, 1},
      {LuaValue(false), "false", 0, false, 0},
      {LuaValue(42), "42", 42, true, 42},
      {LuaValue(0), "0", 0, false, 0},
      {LuaValue(std::int64_t{5'000'000'000}), "5000000000", 2147483647, true, 5e9},
      {LuaValue(std::int64_t{-5'000'000'000}), "-5000000000", -2147483648, true, -5e9},
      {LuaValue(2.5), "2.5", 2, true, 2.5},
      {LuaValue(-2.9), "-2.9", -2, true, -2.9},
      {LuaValue(0.1), "0.1", 0, true, 0.1},
      {LuaValue(1e12), "1000000000000", 2147483647, true, 1e12},
      {LuaValue(-1e12), "-1000000000000", -2147483648, true, -1e12},
      {LuaValue("17"), "17", 17, false, 17},
      {LuaValue(" -17 "), " -17 ", -17, false, -17},
      {LuaValue("+3"), "+3", 3, false, 3},
      {LuaValue("99999999999"), "99999999999", 2147483647, false, 99999999999.0},
      {LuaValue("12abc"), "12abc", 0, false, 0},
      {LuaValue("2.5"), "2.5", 0, false, 2.5},
      {LuaValue("TRUE"), "TRUE", 0, true, 0},
      {LuaValue("True"), "True", 0, true, 0},
      {LuaValue("yes"), "yes", 0, false, 0},
      {LuaValue(""), "", 0, false, 0},
      {LuaValue("-"), "-", 0, false, 0},
      {LuaValue("inf"), "inf", 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.Describe());
    EXPECT_EQ(c.value.AsText(), c.text);
    EXPECT_EQ(c.value.AsInt(), c.asInt);
    EXPECT_EQ(c.value.AsBool(), c.asBool);
    EXPECT_DOUBLE_EQ(c.value.AsFloat(), c.asFloat);
  }
  // NaN stays out of the table because it equals nothing, itself included, so the float comparison
  // there would fail.
  LuaValue notANumber(nan);
  EXPECT_EQ(notANumber.AsInt(), 0);
  EXPECT_TRUE(std::isnan(notANumber.AsFloat()));
}

TEST(LuaConversions, FloatTextRoundTrips) {
  for (double v : {0.1, 1.0 / 3.0, 123456.789, -1e-7}) {
    // The comparison is exact, so the text must carry enough digits to give back the same double,
    // even for 1/3.
    EXPECT_EQ(std::stod(LuaValue(v).AsText()), v);
  }
}

TEST(LuaConversions, EqualityIsLuaRawEquality) {
  EXPECT_EQ(LuaValue(3), LuaValue(3.0));
  EXPECT_EQ(LuaValue(), LuaValue());
  EXPECT_EQ(LuaValue("a"), LuaValue(std::string("a")));
  EXPECT_NE(LuaValue(1), LuaValue(true));
  EXPECT_NE(LuaValue("3"), LuaValue(3));
  EXPECT_NE(LuaValue(), LuaValue(false));
  EXPECT_NE(LuaValue(3), LuaValue(3.5));
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; converted, it would round to 2^53
  // and seem equal. The comparison must therefore not go through double. The largest int64 has the
  // same trap, rounding up to 2^63.
  EXPECT_NE(LuaValue(std::int64_t{9007199254740993}), LuaValue(9007199254740992.0));
  EXPECT_EQ(LuaValue(std::int64_t{9007199254740992}), LuaValue(9007199254740992.0));
  EXPECT_NE(LuaValue(std::numeric_limits<std::int64_t>::max()), LuaValue(9223372036854775808.0));
}

TEST(StoryList, AppendKeepsTheStoredFormAndMembershipIsExact) {
  auto list = Engine::StoryList::Append("", "X_S10");
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, "|X_S10");
  list = Engine::StoryList::Append(*list, "B");
  EXPECT_EQ(*list, "|X_S10|B");
  EXPECT_TRUE(Engine::StoryList::Contains(*list, "X_S10"));
  // "X_S1" is the beginning of a stored entry, so a plain substring search would wrongly find it.
  EXPECT_FALSE(Engine::StoryList::Contains(*list, "X_S1"));
  EXPECT_FALSE(Engine::StoryList::Contains(*list, ""));
  EXPECT_EQ(Engine::StoryList::Split(*list), (std::vector<std::string>{"X_S10", "B"}));
}

TEST(StoryList, RefusesEntriesTheFormatCannotHold) {
  TestSupport::LogCapture log;
  // The bar separates entries, so "B|C" would read back as two.
  EXPECT_FALSE(Engine::StoryList::Append("|A", "B|C"));
  EXPECT_FALSE(Engine::StoryList::Append("|A", ""));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "B|C"));
}

}  // namespace
