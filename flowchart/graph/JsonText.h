#pragma once
// JSON text built in one buffer through a cursor. Every piece makes room for its longest form
// once, then writes its characters directly: a graph's megabytes of text need no check or grow
// per character and no temporary strings.
//
// Numbers read as fmt's "{}" writes them: integers in decimal; a float as the shortest text
// that reads back to the same float, in fixed notation for decimal exponents -4 to 15
// ("0.0001", "29.999996", "1234567900") and as d.ddde±XX beyond ("1e-07", "3.4028235e+38").
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Halfday::Graph {

// The characters the longest float takes ("-0.00012345678", "-1.2345678e-38", fixed forms of
// sixteen digits).
inline constexpr std::size_t MaxFloatChars = 24;

// The float's text at out; the end of what was written. A non-finite value is written as 0.
char* WriteFloat(char* out, float value);

class JsonText {
 public:
  // The buffer starts at `estimate` bytes and doubles when a piece does not fit.
  explicit JsonText(std::size_t estimate);

  // As is: punctuation, and keys that need no escaping.
  void Raw(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    _at += text.size();
  }
  void Char(char c) {
    *Room(1) = c;
    ++_at;
  }
  // `"key":`, after a comma unless it is the object's first.
  void Key(std::string_view key, bool first) {
    char* at = Room(key.size() + 4);
    if (!first) *at++ = ',';
    *at++ = '"';
    std::memcpy(at, key.data(), key.size());
    at += key.size();
    *at++ = '"';
    *at++ = ':';
    _at = at;
  }
  void Bool(bool value) { value ? Raw("true") : Raw("false"); }
  void Float(float value) { _at = WriteFloat(Room(MaxFloatChars), value); }
  void Int(std::int64_t value);
  void UInt(std::uint64_t value);
  // Quoted; quotes, backslashes and control characters escaped, invalid UTF-8 replaced.
  void String(std::string_view text);

  // The text written; the writer is empty afterwards.
  std::string Take();

 private:
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(_end - _at) < bytes) Grow(bytes);
    return _at;
  }
  void Grow(std::size_t bytes);

  std::string _text;
  char* _at = nullptr;
  char* _end = nullptr;
};

}  // namespace Halfday::Graph
