// Fixed two-decimal text and named sentence arguments: the rounding of exact binary ties, the
// carries, the formats a table entry may use, and placeholders left alone when they name
// nothing known.
#include "engine/localization/NamedArguments.h"
#include "engine/localization/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Engine::Localization::DecimalsOfFormat;
using Engine::Localization::FormatFixed;
using Engine::Localization::FormatNamed;

TEST(FormatFixed, RoundsHalvesAwayFromZeroOnTheExactValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1.125, 2, "1.13"},      // an exact tie: away from zero (half-even would give 1.12)
      {-1.125, 2, "-1.13"},
      {0.125, 2, "0.13"},
      {2.675, 2, "2.67"},      // held as 2.67499999...: below the half
      {1.005, 2, "1.00"},      // held as 1.00499999...
      {0.5, 0, "1"},
      {2.5, 0, "3"},           // half-even would give 2
      {9.995, 2, "9.99"},      // held below the half
      {9.9951, 2, "10.00"},    // the carry runs through the point
      {99.999, 2, "100.00"},
      {50.0, 2, "50.00"},
      {1.5, 2, "1.50"},
      {0.0, 2, "0.00"},
      {-0.001, 2, "0.00"},     // rounds to zero: no minus sign
      {-0.0, 2, "0.00"},
      {123456789.125, 2, "123456789.13"},
      {1e-300, 2, "0.00"},
      {0.045, 3, "0.045"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
}

TEST(FormatFixed, NonFiniteValuesAreNamed) {
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), "Infinity");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2), "-Infinity");
}

TEST(FormatFixed, TheLargestDoubleKeepsAllItsDigits) {
  const std::string text = FormatFixed(std::numeric_limits<double>::max(), 2);
  EXPECT_EQ(text.size(), 309u + 3u);
  EXPECT_EQ(text.substr(0, 6), "179769");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

TEST(DecimalsOfFormat, ReadsTheTwoStylesAndRefusesTheRest) {
  EXPECT_EQ(DecimalsOfFormat("F2"), 2);
  EXPECT_EQ(DecimalsOfFormat("f3"), 3);
  EXPECT_EQ(DecimalsOfFormat("F"), 2);
  EXPECT_EQ(DecimalsOfFormat("0.00"), 2);
  EXPECT_EQ(DecimalsOfFormat("0.0"), 1);
  EXPECT_EQ(DecimalsOfFormat("0"), 0);
  for (const char* bad : {"", "N2", "0.#0", "00.00", "F2x", "F-1", "0."}) EXPECT_EQ(DecimalsOfFormat(bad), -1) << bad;
}

TEST(FormatNamed, FillsTextAndNumbersByName) {
  const std::vector<Engine::Localization::NamedArgument> args{{"resolution", std::string("2K")}, {"size", 1536.0}};
  struct Case {
    const char* entry;
    const char* text;
  };
  const Case cases[] = {
      {"The {resolution} videos need {size:0.00} MB.", "The 2K videos need 1536.00 MB."},
      {"{size:F1} MB / {size}", "1536.0 MB / 1536"},
      {"วิดีโอ {resolution} ต้องใช้พื้นที่ {size:0.00} MB", "วิดีโอ 2K ต้องใช้พื้นที่ 1536.00 MB"},
      {"no placeholders", "no placeholders"},
      {"{unknown} and {size:N2} stay", "{unknown} and {size:N2} stay"},
      {"an open { brace", "an open { brace"},
      {"{resolution}{resolution}", "2K2K"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNamed(c.entry, args), c.text) << c.entry;
}

}  // namespace
