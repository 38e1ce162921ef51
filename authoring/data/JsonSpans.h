#pragma once
// JSON text read as a tree of byte ranges, so a tool can replace one value or add one member
// and leave every other byte of a hand-laid file as it was.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halfday {

struct JsonSpan {
  char Kind = 0;  // '{', '[', '"' for a string, 'v' for any other value
  std::size_t Begin = 0, End = 0;  // the value's bytes: [Begin, End)
  std::string Text;                // a string's value
  std::vector<std::pair<std::string, JsonSpan>> Members;
  std::vector<JsonSpan> Elements;

  const JsonSpan* Member(std::string_view name) const;
};

// Throws std::runtime_error naming the byte where the text stops being JSON.
JsonSpan ReadJsonSpans(const std::string& text);

}  // namespace Halfday
