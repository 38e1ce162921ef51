#pragma once
// The content sources' line format: one record a line, a keyword then its fields separated by
// spaces, the last field of a record may run to the end of the line. A line indented deeper
// than the one before it belongs to that line (its child); spaces only. Blank lines and lines
// whose first character is "#" are skipped. Every record keeps its file and line, so each
// refusal names them. docs/CONTENT_SOURCES.md describes the format and every keyword.
#include "tools/halfday-content/ContentErrors.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tools::Content {

struct SourceRecord {
  std::string File;  // as the source folder names it: "cast.txt", "conversations/Teyra.txt"
  int Line = 0;
  std::string Keyword;
  std::string Rest;  // the line after the keyword, without surrounding spaces
  std::vector<SourceRecord> Children;
};

struct SourceFile {
  std::string Name;
  std::vector<SourceRecord> Records;
};

// Syntax errors go to errors; the lines read well are kept, so one run reports them all.
SourceFile ReadSource(std::string_view text, const std::string& name, ContentErrors& errors);

// Words separated by runs of spaces.
std::vector<std::string> SplitWords(std::string_view text);

// Reads a record's fields in order, reporting each fault once with the record's file and line.
// A failed read gives nullopt and makes every later read fail quietly, so a writer checks Ok()
// (or the values) and moves on to the next record.
class FieldCursor {
 public:
  FieldCursor(const SourceRecord& record, ContentErrors& errors);

  std::optional<std::string> Word(const char* what);
  std::optional<int> Int(const char* what);
  // The rest of the line (at least one character).
  std::optional<std::string> Rest(const char* what);
  bool HasMore() const;
  // Refuses anything left on the line.
  bool End();
  bool Ok() const { return _ok; }
  // Reports a fault of this record (and marks the cursor failed).
  void Fail(const std::string& message);

 private:
  const SourceRecord& _record;
  ContentErrors& _errors;
  std::string_view _left;
  bool _ok = true;
};

}  // namespace Tools::Content
