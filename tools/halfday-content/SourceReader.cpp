/*
 * Turns indented lines into a tree of records, then lets callers read each record's fields.
 * ReadSource keeps a stack of open records; a line closes those indented as deep as itself or
 * deeper and becomes a child of the one left on top, or a top-level record if none is. A faulty
 * line is reported and left out while reading goes on. FieldCursor then takes words off the front
 * of a record's Rest, and its first fault stops further reads.
 */
#include "tools/halfday-content/SourceReader.h"

#include <fmt/format.h>

#include <charconv>

namespace Tools::Content {

namespace {

std::string_view Trim(std::string_view text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

struct Open {
  std::size_t Indent;
  SourceRecord* Record;
  std::size_t ChildIndent;  // 0 until its first child
};

}  // namespace

SourceFile ReadSource(std::string_view text, const std::string& name, ContentErrors& errors) {
  SourceFile file{name, {}};
  // The records whose children a deeper line may still join, outermost first. Pointers stay
  // valid: a vector only grows at its innermost open level, and the levels below it are closed
  // before that happens.
  std::vector<Open> open;
  int lineNumber = 0;
  std::size_t at = 0;
  // The <= gives text without a final line break its last line. After a final line break it makes
  // one more pass over an empty line, which is skipped as blank.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Counted before any line is skipped, so blank and comment lines keep the numbers in step with
    // the file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    std::size_t indent = line.find_first_not_of(' ');
    // Tested after the indentation, so an indented # line is a comment too and does not affect the
    // open records.
    if (line[indent] == '#') continue;
    if (line[indent] == '\t') {
      errors.Add(name, lineNumber, "indent with spaces, not tabs");
      continue;
    }
    std::string_view content = Trim(line.substr(indent));
    // Trim removes spaces only, so a tab at the end of the line is refused as well.
    if (content.find('\t') != std::string_view::npos) {
      errors.Add(name, lineNumber, "a tab inside a line (separate fields with spaces)");
      continue;
    }
    while (!open.empty() && open.back().Indent >= indent) open.pop_back();
    std::vector<SourceRecord>* into = &file.Records;
    if (open.empty()) {
      if (indent > 0) {
        errors.Add(name, lineNumber, "indentation matches no line above it");
        continue;
      }
    } else {
      // Children of one line share one indentation.
      Open& parent = open.back();
      // The first child fixes the indentation for its siblings. With a parent at 0 and a first
      // child at 4, a later line at 2 closes that child, still finds the parent expecting 4, and
      // is refused.
      if (parent.ChildIndent == 0) parent.ChildIndent = indent;
      if (parent.ChildIndent != indent) {
        errors.Add(name, lineNumber, "indentation matches no line above it");
        continue;
      }
      into = &parent.Record->Children;
    }
    std::size_t space = content.find(' ');
    SourceRecord record;
    record.File = name;
    record.Line = lineNumber;
    record.Keyword = std::string(content.substr(0, space));
    // Only the ends are trimmed; runs of spaces inside the rest are kept for texts that run to the
    // end of the line.
    if (space != std::string_view::npos) record.Rest = std::string(Trim(content.substr(space)));
    into->push_back(std::move(record));
    // The pointer is taken after the push, once the record is in its final vector.
    open.push_back({indent, &into->back(), 0});
  }
  return file;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t begin = text.find_first_not_of(' ', at);
    if (begin == std::string_view::npos) break;
    std::size_t end = text.find(' ', begin);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(begin, end - begin));
    at = end;
  }
  return words;
}

// _left is a view into record.Rest, and the record and the errors are held by reference, so both
// must outlive the cursor and the record must not change meanwhile.
FieldCursor::FieldCursor(const SourceRecord& record, ContentErrors& errors)
    : _record(record), _errors(errors), _left(record.Rest) {}

std::optional<std::string> FieldCursor::Word(const char* what) {
  if (!_ok) return std::nullopt;
  _left = Trim(_left);
  if (_left.empty()) {
    Fail(fmt::format("\"{}\" lacks its {}", _record.Keyword, what));
    return std::nullopt;
  }
  std::size_t end = _left.find(' ');
  std::string word(_left.substr(0, end));
  _left = end == std::string_view::npos ? std::string_view{} : _left.substr(end);
  return word;
}

std::optional<int> FieldCursor::Int(const char* what) {
  auto word = Word(what);
  if (!word) return std::nullopt;
  int value = 0;
  const char* first = word->data();
  const char* last = first + word->size();
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole word has to be used up: "12x" stops at the x and is refused, as is a number too
  // large for int.
  if (ec != std::errc() || ptr != last || first == last) {
    Fail(fmt::format("{} must be a whole number, not \"{}\"", what, *word));
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> FieldCursor::Rest(const char* what) {
  if (!_ok) return std::nullopt;
  _left = Trim(_left);
  if (_left.empty()) {
    Fail(fmt::format("\"{}\" lacks its {}", _record.Keyword, what));
    return std::nullopt;
  }
  std::string rest(_left);
  // Takes everything, so a following End() succeeds.
  _left = {};
  return rest;
}

bool FieldCursor::HasMore() const { return !Trim(_left).empty(); }

bool FieldCursor::End() {
  // An earlier fault was already reported, so this gives false without a second message.
  if (!_ok) return false;
  std::string_view left = Trim(_left);
  if (!left.empty()) {
    Fail(fmt::format("unexpected \"{}\" at the end of \"{}\"", left, _record.Keyword));
    return false;
  }
  return true;
}

void FieldCursor::Fail(const std::string& message) {
  // Only the first fault of a cursor reaches the errors.
  if (_ok) _errors.Add(_record, message);
  _ok = false;
}

}  // namespace Tools::Content
