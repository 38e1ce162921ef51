#include "engine/httpserve/RangeHeader.h"

#include <gtest/gtest.h>

namespace {

using Engine::HttpServe::ParseRangeHeader;
using Kind = Engine::HttpServe::ServedRange::Kind;

TEST(RangeHeader, AnswersOneByteRangeClampedToTheFile) {
  struct Case {
    const char* header;
    std::int64_t size;
    Kind answer;
    std::int64_t first, length;
  };
  const Case cases[] = {
      {"", 100, Kind::WholeFile, 0, 100},
      {"bytes=0-9", 100, Kind::Partial, 0, 10},
      {" bytes= 90 - 99 ", 100, Kind::Partial, 90, 10},
      {"bytes=90-", 100, Kind::Partial, 90, 10},
      {"bytes=50-500", 100, Kind::Partial, 50, 50},     // the end is clamped
      {"bytes=-30", 100, Kind::Partial, 70, 30},         // the last 30 bytes
      {"bytes=-500", 100, Kind::Partial, 0, 100},        // a suffix longer than the file
      {"bytes=100-", 100, Kind::Unsatisfiable, 0, 0},    // starts past the end
      {"bytes=-0", 100, Kind::Unsatisfiable, 0, 0},
      {"bytes=-5", 0, Kind::Unsatisfiable, 0, 0},        // nothing to take from an empty file
      {"bytes=0-1,5-6", 100, Kind::WholeFile, 0, 100},   // several ranges are not served
      {"bytes=9-3", 100, Kind::WholeFile, 0, 100},
      {"bytes=x-3", 100, Kind::WholeFile, 0, 100},
      {"bytes=3", 100, Kind::WholeFile, 0, 100},
      {"bytes=--3", 100, Kind::WholeFile, 0, 100},
      {"items=0-9", 100, Kind::WholeFile, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto range = ParseRangeHeader(c.header, c.size);
    EXPECT_EQ(range.Answer, c.answer);
    if (range.Answer == Kind::Unsatisfiable) continue;
    EXPECT_EQ(range.First, c.first);
    EXPECT_EQ(range.Length, c.length);
  }
}

}  // namespace
