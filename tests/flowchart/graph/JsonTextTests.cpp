// The graph's JSON text writer: floats exactly as fmt's "{}" writes them (the form graph files
// have always had), texts escaped, and a buffer that grows without losing what was written;
// the SIDs written beside them.
#include "flowchart/graph/JsonText.h"
#include "flowchart/graph/PLXUtility.h"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <regex>
#include <string>

namespace GraphTest {
namespace {

using Halfday::Graph::JsonText;

std::string FloatText(float value) {
  char text[Halfday::Graph::MaxFloatChars];
  return std::string(text, Halfday::Graph::WriteFloat(text, value));
}

TEST(JsonText, FloatsInTheirShortestFormOnEitherSideOfEachNotation) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {-250, "-250"},
      {16777216.0f, "16777216"},  // the last whole number below which every one is exact
      {16777218.0f, "16777218"},
      {1e15f, "1000000000000000"},
      {9.999999e15f, "9999999000000000"},
      {1e16f, "1e+16"},
      {0.1f, "0.1"},
      {1.0f / 3, "0.33333334"},
      {29.999996f, "29.999996"},
      {123456.79f, "123456.79"},
      {0.0001f, "0.0001"},
      {0.00001f, "1e-05"},
      {1.5e-5f, "1.5e-05"},
      {-5.722046e-06f, "-5.722046e-06"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-std::numeric_limits<float>::min(), "-1.1754944e-38"},
      // No JSON form: written as 0 so the file still reads.
      {std::numeric_limits<float>::quiet_NaN(), "0"},
      {-std::numeric_limits<float>::infinity(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << fmt::format("{:a}", c.value);
}

// The text graph files were written in before: fmt's compiled "{}". Every exponent and sign, and the
// neighbours of each power of ten, where the digits and the notation change.
TEST(JsonText, FloatsAreWrittenAsFmtWritesThem) {
  auto expectSame = [](float value) {
    if (!std::isfinite(value)) return;
    ASSERT_EQ(FloatText(value), fmt::format(FMT_COMPILE("{}"), value)) << fmt::format("{:a}", value);
  };
  for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 9973)
    expectSame(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  for (int exponent = -45; exponent <= 38; ++exponent) {
    auto power = static_cast<float>(std::pow(10.0, exponent));
    float below = power, above = power;
    for (int step = 0; step < 4; ++step) {
      expectSame(below);
      expectSame(above);
      expectSame(-above);
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
  }
}

TEST(JsonText, TextsAreEscapedAndIntegersWrittenWhole) {
  JsonText out(16);
  out.Char('[');
  out.String("plain");
  out.Char(',');
  out.String("say \"hi\"\\\n\x01");
  out.Char(',');
  out.String("caf\xc3\xa9 \xff");  // valid UTF-8 kept, an invalid byte replaced
  out.Char(',');
  out.Int(std::numeric_limits<std::int64_t>::min());
  out.Char(',');
  out.UInt(std::numeric_limits<std::uint64_t>::max());
  out.Char(',');
  out.Bool(false);
  out.Char(']');
  std::string text = out.Take();
  EXPECT_EQ(text,
            "[\"plain\",\"say \\\"hi\\\"\\\\\\n\\u0001\",\"caf\xc3\xa9 \xef\xbf\xbd\",-9223372036854775808,"
            "18446744073709551615,false]");
  EXPECT_EQ(nlohmann::json::parse(text)[1], "say \"hi\"\\\n\x01");
}

// Pieces larger than the whole buffer, and many small ones past each doubling: nothing written
// is lost or moved out of order.
TEST(JsonText, GrowingKeepsEverythingWritten) {
  JsonText out(1);
  std::string expected;
  std::string longText(5000, 'x');
  out.String(longText);
  expected += '"' + longText + '"';
  for (int i = 0; i < 3000; ++i) {
    out.Key(fmt::format("k{}", i), i == 0);
    out.Float(i * 0.25f);
    expected += fmt::format("{}\"k{}\":{}", i == 0 ? "" : ",", i, i * 0.25f);
  }
  EXPECT_EQ(out.Take(), expected);
  // Taken: the writer starts over empty.
  out.Raw("again");
  EXPECT_EQ(out.Take(), "again");
}

TEST(GeneratedSid, IsGuidShapedAndFresh) {
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  std::string first = Halfday::Graph::PLXUtility::GenerateSID(), second = Halfday::Graph::PLXUtility::GenerateSID();
  EXPECT_TRUE(std::regex_match(first, guid)) << first;
  EXPECT_TRUE(std::regex_match(second, guid)) << second;
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace GraphTest
