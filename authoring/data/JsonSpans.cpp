/*
 * Reads JSON text into a tree that records where each value begins and ends. ReadJsonSpans has
 * nlohmann check the whole text, then SpanReader walks it with one cursor that only moves forward,
 * each nested value being read by a recursive call. The spans are byte offsets, so they fit only
 * the text they were read from, unchanged.
 */
#include "authoring/data/JsonSpans.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Halfday {

namespace {

// Keeps a reference to the text, which must outlive the reader.
class SpanReader {
 public:
  explicit SpanReader(const std::string& text) : _text(text) {}

  JsonSpan Value(int depth) {
    // Bounds the recursion and so the stack. The root is depth 0, so a value at depth 257 fails.
    if (depth > 256) Fail("nested too deep");
    SkipSpace();
    if (_at >= _text.size()) Fail("the text ends early");
    JsonSpan span;
    span.Begin = _at;
    const char c = _text[_at];
    if (c == '{' || c == '[') {
      span.Kind = c;
      const char close = c == '{' ? '}' : ']';
      ++_at;
      SkipSpace();
      if (Peek() == close) {
        ++_at;
      } else {
        for (;;) {
          if (c == '{') {
            SkipSpace();
            auto key = Value(depth + 1);
            // The name is read as an ordinary value, which decodes its escapes, so its kind has to
            // be checked afterwards.
            if (key.Kind != '"') Fail("a member name expected");
            SkipSpace();
            Expect(':');
            span.Members.emplace_back(key.Text, Value(depth + 1));
          } else {
            span.Elements.push_back(Value(depth + 1));
          }
          SkipSpace();
          if (Peek() == close) {
            ++_at;
            break;
          }
          Expect(',');
        }
      }
    } else if (c == '"') {
      span.Kind = '"';
      // A backslash takes the next byte with it, so an escaped quote does not end the string.
      for (++_at; _at < _text.size() && _text[_at] != '"'; ++_at)
        if (_text[_at] == '\\') ++_at;
      if (_at >= _text.size()) Fail("a string does not end");
      ++_at;
      // Text gets the decoded value, while Begin and End take in both quotes, so a replacement
      // must bring its own.
      span.Text = nlohmann::json::parse(_text.substr(span.Begin, _at - span.Begin)).get<std::string>();
    } else {
      span.Kind = 'v';
      while (_at < _text.size() && std::string_view(",}] \t\r\n").find(_text[_at]) == std::string_view::npos) ++_at;
      if (_at == span.Begin) Fail("a value expected");
    }
    // End is one past the last byte: in {"a": 12} the number has Begin 6 and End 8.
    span.End = _at;
    return span;
  }

  void Finish() {
    SkipSpace();
    if (_at != _text.size()) Fail("text after the end");
  }

 private:
  char Peek() {
    if (_at >= _text.size()) Fail("the text ends early");
    return _text[_at];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++_at;
  }
  void SkipSpace() {
    while (_at < _text.size() && std::string_view(" \t\r\n").find(_text[_at]) != std::string_view::npos) ++_at;
  }
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error("at byte " + std::to_string(_at) + ": " + why);
  }

  const std::string& _text;
  std::size_t _at = 0;
};

}  // namespace

// With duplicate names the first one wins. The pointer leads into this span and lives no longer
// than it; a value that is no object has no members and gives null.
const JsonSpan* JsonSpan::Member(std::string_view name) const {
  for (const auto& [key, value] : Members)
    if (key == name) return &value;
  return nullptr;
}

JsonSpan ReadJsonSpans(const std::string& text) {
  // The loose walk above trusts bare words; the whole text must be JSON as well.
  if (!nlohmann::json::accept(text)) {
    // Parsing again serves only to get the error's message, passed on as the runtime_error that
    // the walk throws too.
    try {
      const auto parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
      throw std::runtime_error(e.what());
    }
  }
  SpanReader reader(text);
  auto root = reader.Value(0);
  reader.Finish();
  return root;
}

}  // namespace Halfday
