#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/LineBreaker.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextEngine.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextMeasureCache.h"
#include "engine/ui/TextWarmUp.h"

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

TEST(TextMeasureCacheTest, APieceIsMeasuredOnceWhileKeptAndTheOlderGenerationGoesWhole) {
  std::vector<std::string> asked;
  TextMeasureCache cache(
      [&](std::string_view text, std::string_view language, int size) {
        asked.push_back(fmt::format("{}/{}/{}", language, size, text));
        return static_cast<float>(text.size() * static_cast<std::size_t>(size));
      },
      2);
  EXPECT_EQ(cache.Width("ab", "en", 10), 20);
  EXPECT_EQ(cache.Width("ab", "en", 10), 20);
  // Any part of the key changed is a piece of its own, never the kept width; the length
  // prefix keeps "en"+"1ab" apart from "en1"+"ab".
  EXPECT_EQ(cache.Width("ab", "en", 12), 24);
  EXPECT_EQ(cache.Width("ab", "th", 10), 20);
  EXPECT_EQ(cache.Width("1ab", "en", 10), 30);
  EXPECT_EQ(cache.Width("ab", "en1", 10), 20);
  EXPECT_EQ(asked, (std::vector<std::string>{"en/10/ab", "en/12/ab", "th/10/ab", "en/10/1ab", "en1/10/ab"}));
  EXPECT_LE(cache.Size(), 4u);  // two generations of two

  // Now "ab"/en1 is the newer generation and "1ab" the older: a piece found there is kept
  // without measuring; one unused through two turnovers is measured again.
  asked.clear();
  EXPECT_EQ(cache.Width("1ab", "en", 10), 30);
  EXPECT_TRUE(asked.empty());
  for (const char* piece : {"x", "y", "z"}) cache.Width(piece, "en", 1);
  EXPECT_EQ(cache.Width("ab", "en1", 10), 20);
  EXPECT_EQ(asked, (std::vector<std::string>{"en/1/x", "en/1/y", "en/1/z", "en1/10/ab"}));
  EXPECT_EQ(cache.Measured(), 9);
}

class TextTest : public UiTest::UiFixture {};

// A layout from pieces measured before equals one made from nothing, and a change of text,
// size, width or language is laid out afresh, never served another request's lines.
TEST_F(TextTest, ALayoutFromKeptMeasuresEqualsAFreshOne) {
  TextEngine& kept = ui.Texts();
  auto request = [](std::string text, std::string language, int size, int width) {
    TextRequest r;
    r.text = std::move(text);
    r.language = std::move(language);
    r.pixelSize = size;
    r.wrapWidth = width;
    return r;
  };
  const std::string words = "New Game Plus starts the story again with what you know";
  const TextRequest requests[] = {
      request(words, "en", 24, 200),  request(words, "en", 24, 0),    request(words, "en", 24, 130),
      request(words, "en", 30, 200),  request(words + " now", "en", 24, 200), request(kThai, "th", 24, 120),
      request(kThai, "th", 24, 0),    request(kThai, "en", 24, 120), request("我们一起去学校", "zh", 24, 60),
  };
  for (const TextRequest& r : requests) kept.Layout(r);
  const int measuredOnce = kept.PiecesMeasured();
  for (const TextRequest& r : requests) {
    SCOPED_TRACE(r.Key());
    // Blocks are kept by their whole request; a new wrap width of the same text is a new
    // layout made from the kept pieces.
    TextRequest moved = r;
    moved.wrapWidth = r.wrapWidth ? r.wrapWidth + 1 : 0;
    TextEngine fresh(nullptr, ui.Fonts());
    for (const TextRequest& one : {r, moved}) {
      auto got = kept.Layout(one);
      auto want = fresh.Layout(one);
      ASSERT_EQ(got->lines.size(), want->lines.size());
      for (std::size_t i = 0; i < got->lines.size(); ++i) {
        EXPECT_EQ(got->lines[i].begin, want->lines[i].begin);
        EXPECT_EQ(got->lines[i].end, want->lines[i].end);
        EXPECT_EQ(got->lines[i].width, want->lines[i].width);
      }
      EXPECT_EQ(got->width, want->width);
      EXPECT_EQ(got->height, want->height);
    }
  }
  EXPECT_GT(kept.Layout(requests[0])->lines.size(), 1u);
  EXPECT_NE(kept.Layout(requests[0])->width, kept.Layout(requests[3])->width);
  // Widths one pixel over the first ones wrap the same words: few new pieces were shaped.
  EXPECT_LT(kept.PiecesMeasured() - measuredOnce, measuredOnce / 2);
}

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

// Warming a template's tree opens every face its texts need, inactive and nested ones
// included, at the canvas-scaled size a text asks for; what is drawn afterwards is the same as
// from a library that was never warmed.
TEST_F(TextTest, WarmingATreeOpensTheFacesItsTextsNeedAndDrawsTheSame) {
  FontLibrary warmed;
  TextEngine texts(nullptr, warmed);
  auto root = MakeCanvas("Template");
  auto title = MakeRect("Title", root, {0, 0, 200, 40})->AddComponent<Text>();
  title->SetFontSize(20);
  title->SetText("New Game");
  auto hidden = MakeRect("Hidden", root, {0, 0, 200, 40});
  auto thai = MakeRect("Subtitle", hidden, {0, 0, 200, 40})->AddComponent<Text>();
  thai->SetFontSize(15);
  thai->SetLanguage("th");
  thai->SetText(kThai + " 3");
  auto chinese = MakeRect("Line", hidden, {0, 0, 200, 40})->AddComponent<Text>();
  chinese->SetFontSize(11);
  chinese->SetLanguage("zh");
  chinese->SetText("我们");
  MakeRect("Empty", root, {0, 0, 10, 10})->AddComponent<Text>()->SetFontSize(40);
  hidden->SetActive(false);

  WarmTextsUnder(texts, *root, 1.5f);
  const struct {
    FontFace face;
    int size;
    bool open;
  } cases[] = {
      {FontFace::Latin, 30, true},     // 20 × 1.5
      {FontFace::Thai, 23, true},      // 15 × 1.5 rounds as a text's request does
      {FontFace::Latin, 23, true},     // the digit in the Thai line comes from the Latin face
      {FontFace::Chinese, 17, true},   // 11 × 1.5
      {FontFace::Latin, 20, false},    // never the unscaled size
      {FontFace::Latin, 60, false},    // an empty text needs no font
  };
  for (const auto& c : cases) EXPECT_EQ(warmed.IsOpen(c.face, c.size), c.open) << static_cast<int>(c.face) << "/" << c.size;

  FontLibrary cold;
  const std::string line = kThai + " 3";
  const std::vector<TextLine> lines{{0, line.size(), warmed.Measure(line, "th", 23)}};
  EXPECT_EQ(cold.Measure(line, "th", 23), lines[0].width);
  PixelImage fromWarm = warmed.Render(line, lines, "th", 23, 0, 1);
  PixelImage fromCold = cold.Render(line, lines, "th", 23, 0, 1);
  ASSERT_FALSE(fromWarm.Empty());
  EXPECT_EQ(fromWarm.width, fromCold.width);
  EXPECT_EQ(fromWarm.height, fromCold.height);
  EXPECT_EQ(fromWarm.pixels, fromCold.pixels);
}

}  // namespace
