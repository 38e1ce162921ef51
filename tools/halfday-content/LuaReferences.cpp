/*
 * Finds the references in one left-to-right pass, with _at as the position that the helpers share
 * and move. Run steps over string literals and what follows "--" on a line, and hands the whole
 * words Variable, Actor and Item to Reference, which reads the bracketed name, the field and a
 * possible assignment. A helper that gives up can leave _at past where it began, so its caller
 * decides where the scan goes on.
 */
#include "tools/halfday-content/LuaReferences.h"

#include <cctype>

namespace Tools::Content {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view code) : _code(code) {}

  std::vector<LuaReference> Run() {
    std::vector<LuaReference> found;
    while (_at < _code.size()) {
      char c = _code[_at];
      if (c == '\'' || c == '"') {
        SkipString();
      } else if (c == '-' && Peek(1) == '-') {
        while (_at < _code.size() && _code[_at] != '\n') ++_at;
      } else if (IsNameStart(c) && (_at == 0 || !IsNameChar(_code[_at - 1]))) {
        std::size_t start = _at;
        std::string word = Name();
        if (word == "Variable" || word == "Actor" || word == "Item") {
          // After a failed match the scan resumes right behind the word, so in
          // Variable[Actor['A'].B] the inner Actor reference is still found.
          if (auto reference = Reference(word)) found.push_back(std::move(*reference));
          else _at = start + word.size();
        }
      } else {
        ++_at;
      }
    }
    return found;
  }

 private:
  static bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  char Peek(std::size_t ahead = 0) const { return _at + ahead < _code.size() ? _code[_at + ahead] : '\0'; }
  void Spaces() {
    while (_at < _code.size() && (_code[_at] == ' ' || _code[_at] == '\t')) ++_at;
  }

  std::string Name() {
    std::size_t start = _at;
    while (_at < _code.size() && IsNameChar(_code[_at])) ++_at;
    return std::string(_code.substr(start, _at - start));
  }

  // The contents of the string literal at _at, which is passed.
  std::optional<std::string> String() {
    char quote = Peek();
    if (quote != '\'' && quote != '"') return std::nullopt;
    std::string text;
    ++_at;
    while (_at < _code.size() && _code[_at] != quote) {
      // The character after a backslash is taken as it stands, so an escaped quote joins the text
      // instead of ending the literal.
      if (_code[_at] == '\\' && _at + 1 < _code.size()) ++_at;
      text += _code[_at++];
    }
    if (_at >= _code.size()) return std::nullopt;
    ++_at;
    return text;
  }

  void SkipString() { String(); }

  std::optional<LuaReference> Reference(const std::string& table) {
    LuaReference reference;
    reference.Table = table;
    Spaces();
    if (Peek() != '[') return std::nullopt;
    ++_at;
    Spaces();
    auto name = String();
    if (!name) return std::nullopt;
    reference.Name = *name;
    Spaces();
    if (Peek() != ']') return std::nullopt;
    ++_at;
    // A Variable reference is complete at its closing bracket; the other two tables need a dot and
    // a field name.
    if (table != "Variable") {
      Spaces();
      if (Peek() != '.') return std::nullopt;
      ++_at;
      Spaces();
      reference.Field = Name();
      if (reference.Field.empty()) return std::nullopt;
    }
    // The spaces are given back unless an assignment follows. The second Peek keeps == out, so a
    // comparison counts as a read.
    std::size_t after = _at;
    Spaces();
    if (Peek() == '=' && Peek(1) != '=') {
      ++_at;
      Spaces();
      reference.IsWrite = true;
      Assigned(reference);
    } else {
      _at = after;
    }
    return reference;
  }

  // Reads a literal value when the whole right-hand side is one.
  void Assigned(LuaReference& reference) {
    std::size_t start = _at;
    std::optional<std::string> literal;
    bool isString = false;
    if (Peek() == '\'' || Peek() == '"') {
      literal = String();
      isString = true;
    } else {
      std::size_t begin = _at;
      if (Peek() == '-' || Peek() == '+') ++_at;
      while (_at < _code.size() && (IsNameChar(_code[_at]) || _code[_at] == '.')) ++_at;
      literal = std::string(_code.substr(begin, _at - begin));
      if (literal->empty()) literal.reset();
    }
    std::size_t end = _at;
    Spaces();
    // The literal must be the last thing before a semicolon, a line end or the end of the code.
    // With "= 5" the value is 5; with "= 5 + Variable['x']" the plus sign makes it computed, and
    // going back to start lets Run report Variable['x'] as a reference of its own.
    bool ends = _at >= _code.size() || Peek() == ';' || Peek() == '\n' || Peek() == '\r';
    if (!literal || !ends || (!isString && !IsPlainLiteral(*literal))) {
      _at = start;  // computed: scan the expression for references too
      return;
    }
    _at = end;
    reference.Literal = literal;
    reference.LiteralIsString = isString;
  }

  static bool IsPlainLiteral(const std::string& text) {
    if (text == "true" || text == "false") return true;
    // text has at least one character here, because Assigned drops an empty literal. A sign alone
    // is refused, and so is a word such as nil, which then counts as computed.
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i])) && text[i] != '.') return false;
    }
    return true;
  }

  std::string_view _code;
  std::size_t _at = 0;
};

}  // namespace

std::vector<LuaReference> FindLuaReferences(std::string_view code) { return Scanner(code).Run(); }

}  // namespace Tools::Content
