#pragma once
// The dialogue database's questions with their answers as a CSV: per question (by key, in
// ordinal order) one line with both keys and texts, a line per further answer with the
// question's fields empty, then an empty line. Fields holding a comma, a quote or a line break
// are quoted, so an answer's text cannot shift its columns.
#include "authoring/common/ToolReport.h"
#include "engine/dialogue/DialogueDatabase.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Halfday {

struct DialogueEntryData {
  std::string Key;
  std::string Text;
  friend bool operator<(const DialogueEntryData& a, const DialogueEntryData& b) { return a.Key < b.Key; }
};

class DialogueEntriesGenerator {
 public:
  explicit DialogueEntriesGenerator(ToolReport& report) : _report(report) {}

  // Key: the entry's title; text: its default menu text, else its Thai text, else its
  // "Description" field.
  static DialogueEntryData CreateDialogueEntryData(const Engine::DialogueEntry& entry);
  void GetMessage(const Engine::DialogueDatabase& database);
  // UTF-8 with a byte-order mark; header in the rows' column order.
  std::string CsvText() const;
  // Replaces the file atomically; false after an error line.
  bool ConvertToCSV(const std::filesystem::path& path);

 private:
  ToolReport& _report;
  std::map<DialogueEntryData, std::vector<DialogueEntryData>> _linkMessage;
};

}  // namespace Halfday
