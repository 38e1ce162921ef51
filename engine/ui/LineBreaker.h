#pragma once
// Line-break opportunities from ICU's line breaker: Thai breaks between words (dictionary
// based), Chinese between characters, Latin scripts after spaces and hyphens.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct BreakOpportunity {
  std::size_t offset;  // byte offset where a new line may start
  bool hard;           // after a line feed: a new line must start
};

// In increasing order; the last one is the end of the text. Empty for empty text.
std::vector<BreakOpportunity> LineBreaks(std::string_view utf8, const std::string& locale);
// Byte offsets of grapheme cluster boundaries after the start (the last is the end).
std::vector<std::size_t> GraphemeBoundaries(std::string_view utf8);

}  // namespace Engine
