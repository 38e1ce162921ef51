/*
 * Feeds a table of Content-Range values to the parser and checks that each is either read into its
 * numbers or refused as a whole.
 */
#include "engine/http/ContentRange.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentRange, ReadsWellFormedValuesAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool valid;
    std::int64_t first, last, total;
  };
  const Case cases[] = {
      {"bytes 0-99/1000", true, 0, 99, 1000},
      {"bytes 5-5/6", true, 5, 5, 6},
      {" bytes 10-19/* ", true, 10, 19, -1},
      {"bytes */1000", false, 0, 0, 0},
      {"bytes 0-1000/1000", false, 0, 0, 0},  // last past the end
      {"bytes 9-3/10", false, 0, 0, 0},
      {"bytes -1-3/10", false, 0, 0, 0},
      {"items 0-1/2", false, 0, 0, 0},
      {"bytes 0-1/2x", false, 0, 0, 0},
      {"bytes 0-/2", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto range = Engine::ParseContentRange(c.text);
    ASSERT_EQ(range.has_value(), c.valid);
    if (!range) continue;
    EXPECT_EQ(range->First, c.first);
    EXPECT_EQ(range->Last, c.last);
    EXPECT_EQ(range->Total, c.total);
    EXPECT_EQ(range->Length(), c.last - c.first + 1);
  }
}

}  // namespace
