#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/LineBreaker.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

#include <set>

using namespace Engine;

namespace {

// "I go to school every day" in Thai, no spaces between words.
const std::string kThai = "ฉันไปโรงเรียนทุกวัน";

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(LineBreakTest, ThaiBreaksBetweenWordsNotInsideThem) {
  auto breaks = LineBreaks(kThai, "th");
  std::vector<std::string> words;
  std::size_t start = 0;
  for (auto& b : breaks) {
    words.push_back(kThai.substr(start, b.offset - start));
    start = b.offset;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"ฉัน", "ไป", "โรงเรียน", "ทุก", "วัน"}));
  for (auto& b : breaks) EXPECT_FALSE(b.hard) << "only a line feed forces a break, not a word boundary";

  // Without a width limit Thai lines end only at line feeds.
  std::string twoLines = "ฉันไปโรงเรียน\nทุกวัน";
  auto lines = WrapText(twoLines, "th", 0, [](std::string_view s) { return static_cast<float>(s.size()); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(twoLines.substr(lines[0].begin, lines[0].end - lines[0].begin), "ฉันไปโรงเรียน");
}

TEST(LineBreakTest, WrappingEndsLinesOnlyAtBreakOpportunities) {
  // Fixed width: 10 per code point, so the limit of 80 fits at most eight.
  auto measure = [](std::string_view s) { return 10.0f * CodePoints(s); };
  auto lines = WrapText(kThai, "th", 80, measure);
  std::set<std::size_t> allowed;
  for (auto& b : LineBreaks(kThai, "th")) allowed.insert(b.offset);
  std::vector<std::string> got;
  for (auto& line : lines) {
    EXPECT_TRUE(allowed.count(line.end)) << "a line ends inside a word at byte " << line.end;
    EXPECT_LE(line.width, 80);
    got.push_back(kThai.substr(line.begin, line.end - line.begin));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ฉันไป", "โรงเรียน", "ทุกวัน"}));

  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"spaces are dropped at line ends", "one two three", 70, {"one two", "three"}},
      {"line feeds always break", "a\nb c", 1000, {"a", "b c"}},
      {"no wrapping without a width", "one two three", 0, {"one two three"}},
      {"a word wider than the line is split", "abcdefgh", 30, {"abc", "def", "gh"}},
      {"chinese breaks between characters", "我们一起去学校", 30, {"我们一", "起去学", "校"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> wrapped;
    for (auto& line : WrapText(c.text, "en", c.width, measure)) wrapped.push_back(c.text.substr(line.begin, line.end - line.begin));
    EXPECT_EQ(wrapped, c.expected);
  }
}

class TextTest : public UiTest::UiFixture {};

TEST_F(TextTest, RealFontsShapeAndWrapEachLanguageAndCacheTheResult) {
  auto canvas = MakeCanvas("Canvas");
  auto object = MakeRect("Subtitle", canvas, {0, 0, 120, 100});
  auto text = object->AddComponent<Text>();
  text->SetFontSize(24);
  text->SetLanguage("th");
  text->SetText(kThai);
  runtime.Tick();
  ASSERT_NE(text->MainTexture(), 0u) << "Noto Sans Thai must be installed";
  int lines = text->LineCount();
  EXPECT_GE(lines, 2);
  EXPECT_GT(text->PreferredWidth(), 120);  // unwrapped it is wider than the box
  EXPECT_GT(text->PreferredHeight(), 24.0f * (lines - 1));

  // A digit the Thai font lacks is drawn from the Latin face, so it still has width.
  FontLibrary& fonts = ui.Fonts();
  EXPECT_GT(fonts.Measure("3", "th", 24), 5);
  EXPECT_GT(fonts.Measure("我们", "zh", 24), 40);

  // Same text again: no new layout.
  int computed = ui.Texts().LayoutsComputed();
  text->SetVerticesDirty();
  runtime.Tick();
  EXPECT_EQ(ui.Texts().LayoutsComputed(), computed);
  text->SetText("Hello");
  runtime.Tick();
  EXPECT_EQ(ui.Texts().LayoutsComputed(), computed + 1);
}

}  // namespace
