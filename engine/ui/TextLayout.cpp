#include "engine/ui/TextLayout.h"

namespace Engine {

namespace {

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t TrimEnd(std::string_view text, std::size_t begin, std::size_t end) {
  while (end > begin && IsTrailingSpace(text[end - 1])) --end;
  // U+200B (zero-width space), used as a word separator in Thai text.
  while (end >= begin + 3 && text.substr(end - 3, 3) == "\xE2\x80\x8B") end -= 3;
  return end;
}

}  // namespace

std::vector<TextLine> WrapText(std::string_view text, const std::string& locale, float maxWidth,
                               const MeasureFunction& measure) {
  std::vector<TextLine> lines;
  if (text.empty()) return lines;
  auto breaks = LineBreaks(text, locale);
  auto width = [&](std::size_t b, std::size_t e) { return measure(text.substr(b, TrimEnd(text, b, e) - b)); };
  auto emit = [&](std::size_t b, std::size_t e) {
    std::size_t trimmed = TrimEnd(text, b, e);
    lines.push_back({b, trimmed, measure(text.substr(b, trimmed - b))});
  };

  std::size_t lineStart = 0;
  std::size_t lastFit = 0;  // end of the longest candidate that fits; 0: none yet
  std::size_t i = 0;
  while (i < breaks.size()) {
    const BreakOpportunity& b = breaks[i];
    if (maxWidth <= 0 || width(lineStart, b.offset) <= maxWidth) {
      lastFit = b.offset;
      if (b.hard) {
        emit(lineStart, b.offset);
        lineStart = b.offset;
        lastFit = 0;
      }
      ++i;
      continue;
    }
    if (lastFit > lineStart) {
      emit(lineStart, lastFit);
      lineStart = lastFit;
      lastFit = 0;
      continue;  // this opportunity again, on the new line
    }
    // One unbreakable piece is wider than the line: split it between graphemes.
    std::size_t pieceEnd = TrimEnd(text, lineStart, b.offset);
    auto graphemes = GraphemeBoundaries(text.substr(lineStart, pieceEnd - lineStart));
    std::size_t fit = 0;
    for (std::size_t g : graphemes) {
      if (width(lineStart, lineStart + g) > maxWidth) break;
      fit = g;
    }
    if (fit == 0 && !graphemes.empty()) fit = graphemes.front();  // at least one grapheme a line
    if (lineStart + fit >= pieceEnd) {
      lastFit = b.offset;
      ++i;
      if (b.hard || i == breaks.size()) {
        emit(lineStart, b.offset);
        lineStart = b.offset;
        lastFit = 0;
      }
      continue;
    }
    emit(lineStart, lineStart + fit);
    lineStart += fit;
  }
  if (lineStart < text.size() || (!text.empty() && text.back() == '\n')) {
    if (lineStart < text.size()) emit(lineStart, text.size());
    else lines.push_back({text.size(), text.size(), 0});
  }
  return lines;
}

}  // namespace Engine
