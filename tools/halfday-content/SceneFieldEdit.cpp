/*
 * Edits by cutting the text at byte positions instead of parsing and writing it again, which is
 * what keeps the other bytes unchanged. Splice finds the component by its "type" text, then lets
 * Scanner step over the members that follow until it reaches the field or the place to insert it.
 * The new value is written through HouseJson, and SetComponentField checks the edited text as a
 * whole before returning it.
 */
#include "tools/halfday-content/SceneFieldEdit.h"

#include "tools/halfday-content/HouseJson.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Tools::Content {

namespace {

// Walks JSON text by position; every step refuses text that is no JSON.
class Scanner {
 public:
  Scanner(const std::string& text, std::size_t at, std::string where)
      : _text(text), _at(at), _where(std::move(where)) {}

  std::size_t At() const { return _at; }
  // Moves past white space before looking, and throws at the end of the text, so callers can
  // compare the result without a bounds check.
  char Peek() {
    SkipSpace();
    if (_at >= _text.size()) Fail("the text ends early");
    return _text[_at];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(fmt::format("'{}' expected", c));
    ++_at;
  }
  std::string String() {
    Expect('"');
    const std::size_t start = _at - 1;
    for (; _at < _text.size(); ++_at) {
      // Steps over the escaped character, so \" does not end the string.
      if (_text[_at] == '\\') {
        ++_at;
      } else if (_text[_at] == '"') {
        ++_at;
        // The library decodes the literal, quotes included, so names are compared by their meaning
        // and not by their escapes.
        return nlohmann::json::parse(_text.substr(start, _at - start)).get<std::string>();
      }
    }
    Fail("a string does not end");
  }
  void SkipValue() {
    const char c = Peek();
    if (c == '"') {
      String();
    } else if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++_at;
      // An empty object or array is handled first, because the loop below expects a member or item
      // straight away.
      if (Peek() == close) {
        ++_at;
        return;
      }
      for (;;) {
        if (c == '{') {
          String();
          Expect(':');
        }
        SkipValue();
        if (Peek() == close) {
          ++_at;
          return;
        }
        Expect(',');
      }
    } else {
      while (_at < _text.size() && std::string_view(",}] \t\r\n").find(_text[_at]) == std::string_view::npos) ++_at;
    }
  }
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error(fmt::format("{} (at byte {}): {}", _where, _at, why));
  }

 private:
  void SkipSpace() {
    while (_at < _text.size() && std::string_view(" \t\r\n").find(_text[_at]) != std::string_view::npos) ++_at;
  }
  // A reference, so the text must outlive the scanner.
  const std::string& _text;
  std::size_t _at;
  std::string _where;
};

std::string Member(const std::string& field, const nlohmann::ordered_json& value) {
  return nlohmann::json(field).dump() + ": " + HouseJson(value);
}

std::string Splice(const std::string& text, const std::string& where, const std::string& componentType,
                   const std::string& field, const nlohmann::ordered_json& value) {
  // Matched as exact text with one space after the colon, so a file that writes the pair without
  // that space is refused as having no such component.
  const std::string needle = "\"type\": " + nlohmann::json(componentType).dump();
  const std::size_t found = text.find(needle);
  if (found == std::string::npos) throw std::runtime_error(where + ": the file has no such component");
  if (text.find(needle, found + needle.size()) != std::string::npos)
    throw std::runtime_error(where + ": the file has more than one such component");

  // The members after "type", up to the component's end.
  Scanner scan(text, found + needle.size(), where);
  // Scanning starts behind the type, so "fields" is found only when it comes after "type" in the
  // component. Other members are skipped whole, which keeps a nested "fields" from being taken for
  // this one.
  while (scan.Peek() == ',') {
    scan.Expect(',');
    const std::string key = scan.String();
    scan.Expect(':');
    if (key != "fields") {
      scan.SkipValue();
      continue;
    }
    scan.Expect('{');
    bool empty = scan.Peek() == '}';
    while (!empty) {
      const std::string name = scan.String();
      scan.Expect(':');
      // Moves to the value's first byte, so that start does not include the space after the colon
      // and that space survives the replacement.
      scan.Peek();
      const std::size_t start = scan.At();
      scan.SkipValue();
      if (name == field) return text.substr(0, start) + HouseJson(value) + text.substr(scan.At());
      if (scan.Peek() == '}') break;
      scan.Expect(',');
    }
    // Stops on the closing brace, where the new member goes in. Adding b = 2 to {"a": 1} gives
    // {"a": 1, "b": 2}; in an empty object the comma is left out.
    scan.Peek();
    const std::size_t end = scan.At();
    return text.substr(0, end) + (empty ? "" : ", ") + Member(field, value) + text.substr(end);
  }
  // Reached when the component has no "fields" after its type: one holding just the new member is
  // added before the closing brace.
  if (scan.Peek() != '}') scan.Fail("',' or '}' expected");
  const std::size_t end = scan.At();
  return text.substr(0, end) + ", \"fields\": {" + Member(field, value) + "}" + text.substr(end);
}

}  // namespace

std::string SetComponentField(const std::string& text, const std::string& fileName, const std::string& componentType,
                              const std::string& field, const nlohmann::ordered_json& value) {
  const std::string where = fmt::format("{}: component {}, field {}", fileName, componentType, field);
  std::string edited = Splice(text, where, componentType, field, value);
  // The scanner skips bare words loosely; the whole file must still read as JSON.
  if (!nlohmann::json::accept(edited)) throw std::runtime_error(where + ": the file is no JSON");
  return edited;
}

}  // namespace Tools::Content
