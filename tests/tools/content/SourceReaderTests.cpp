// The content sources' line format: nesting by indentation, skipped lines, and syntax faults
// reported with file and line while the good lines are kept.
#include "tools/halfday-content/SourceReader.h"

#include <gtest/gtest.h>

using namespace Tools::Content;

namespace {

// The tree as text: "keyword[rest]" with children in braces, for one-line comparisons.
std::string Shape(const std::vector<SourceRecord>& records) {
  std::string text;
  for (const SourceRecord& r : records) {
    text += r.Keyword + "@" + std::to_string(r.Line);
    if (!r.Rest.empty()) text += "[" + r.Rest + "]";
    if (!r.Children.empty()) text += "{" + Shape(r.Children) + "}";
    // Each record ends in a space, also the last one of a level. That is why expected strings have
    // a space before a closing brace and at their end.
    text += " ";
  }
  return text;
}

TEST(SourceReader, NestsByIndentationAndSkipsCommentsAndBlankLines) {
  ContentErrors errors;
  // The input mixes the awkward cases: trailing spaces and a carriage return that must not reach
  // the rest text, a # after other words that stays in the text, children indented by two or four
  // spaces, and a last line without a newline.
  SourceFile file = ReadSource(
      "# a comment\n"
      "actor Teyra\n"
      "  portrait  Portrait_Teyra  \r\n"
      "  # indented comment\n"
      "\n"
      "  Room ClassRoom\n"
      "conversation A Teyra\n"
      "    response\n"
      "        menu en Help her # not a comment\n"
      "    response\n"
      "last",
      "cast.txt", errors);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(errors.Empty()) << errors.Lines().front();
  EXPECT_EQ(Shape(file.Records),
            "actor@2[Teyra]{portrait@3[Portrait_Teyra] Room@6[ClassRoom] } "
            "conversation@7[A Teyra]{response@8{menu@9[en Help her # not a comment] } response@10 } last@11 ");
  EXPECT_EQ(file.Records[0].File, "cast.txt");
}

TEST(SourceReader, RefusesBadIndentationAndTabsByLineAndKeepsTheRest) {
  struct Case {
    const char* Text;
    const char* Error;
    const char* Kept;
  };
  // An indented line must fit a level that is open above it. In the second case the open levels
  // are 0 and 4, so a line at 2 fits neither and is dropped, while d at 0 is still read as a new
  // top record. Lines with tabs are dropped in the same way, whether the tab stands in the
  // indentation or between fields.
  const Case cases[] = {
      {"  first\nsecond\n", "s.txt:1: indentation matches no line above it", "second@2 "},
      {"a\n    b\n  c\nd\n", "s.txt:3: indentation matches no line above it", "a@1{b@2 } d@4 "},
      {"a\n\tb\nc\n", "s.txt:2: indent with spaces, not tabs", "a@1 c@3 "},
      {"a\n  b\tc\n", "s.txt:2: a tab inside a line (separate fields with spaces)", "a@1 "},
  };
  for (const Case& c : cases) {
    ContentErrors errors;
    SourceFile file = ReadSource(c.Text, "s.txt", errors);
    // Exactly one error per case: a bad line must not set off further reports. The assertion also
    // guards the index below.
    ASSERT_EQ(errors.Lines().size(), 1u) << c.Text;
    EXPECT_EQ(errors.Lines()[0], c.Error);
    EXPECT_EQ(Shape(file.Records), c.Kept) << c.Text;
  }
}

TEST(SourceReader, FieldCursorReportsTheFirstFaultOnceWithItsLine) {
  ContentErrors errors;
  SourceFile file = ReadSource("item Money 1x0\nitem Brain\nvoice A en Good morning, all.\nslot 3 extra\n",
                               "items.txt", errors);
  ASSERT_EQ(file.Records.size(), 4u);

  // A cursor takes the fields of one record from left to right, and the name given to each call is
  // what the message uses. "1x0" is refused as a whole and not read as 1.
  FieldCursor bad(file.Records[0], errors);
  EXPECT_EQ(bad.Word("name"), "Money");
  EXPECT_FALSE(bad.Int("amount"));
  EXPECT_FALSE(bad.End());  // failed already: no second report
  FieldCursor missing(file.Records[1], errors);
  missing.Word("name");
  EXPECT_FALSE(missing.Int("amount"));
  FieldCursor free(file.Records[2], errors);
  free.Word("name");
  free.Word("language");
  // Rest takes everything left on the line, spaces and punctuation included, so End then finds
  // nothing over.
  EXPECT_EQ(free.Rest("text"), "Good morning, all.");
  EXPECT_TRUE(free.End());
  FieldCursor extra(file.Records[3], errors);
  EXPECT_EQ(extra.Int("slot"), 3);
  EXPECT_FALSE(extra.End());

  // Four records give three messages. The free-text record is correct, and the failed End on the
  // first record adds nothing.
  EXPECT_EQ(errors.Lines(), (std::vector<std::string>{
                                "items.txt:1: amount must be a whole number, not \"1x0\"",
                                "items.txt:2: \"item\" lacks its amount",
                                "items.txt:4: unexpected \"extra\" at the end of \"slot\"",
                            }));
}

}  // namespace
