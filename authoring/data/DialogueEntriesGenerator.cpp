/*
 * Pairs each dialogue entry that has text with the entries its links lead to, and writes the pairs
 * as CSV. GetMessage rebuilds the map from a database, CsvText renders it and ConvertToCSV puts it
 * on disk, so without a GetMessage first the file holds only the header. The map compares
 * questions by Key alone: entries that share a title pool their answers under the text of the
 * first one stored.
 */
#include "authoring/data/DialogueEntriesGenerator.h"

#include "authoring/common/CsvText.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"

namespace Halfday {

namespace {

std::string FieldText(const Engine::DialogueEntry& entry, const std::string& name) {
  auto it = entry.Fields.find(name);
  // A missing field and a nil one both count as empty text.
  return it == entry.Fields.end() || it->second.IsNil() ? std::string() : it->second.AsText();
}

std::string Row(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  return Csv::QuoteField(a) + "," + Csv::QuoteField(b) + "," + Csv::QuoteField(c) + "," + Csv::QuoteField(d) + "\n";
}

}  // namespace

DialogueEntryData DialogueEntriesGenerator::CreateDialogueEntryData(const Engine::DialogueEntry& entry) {
  DialogueEntryData data{entry.Title, {}};
  if (auto menu = entry.MenuText.find(""); menu != entry.MenuText.end()) data.Text = menu->second;
  // Emptiness decides, not absence: a menu text that exists but is empty still gives way to the
  // next source.
  if (data.Text.empty())
    if (auto thai = entry.Text.find("th"); thai != entry.Text.end()) data.Text = thai->second;
  if (data.Text.empty()) data.Text = FieldText(entry, "Description");
  return data;
}

void DialogueEntriesGenerator::GetMessage(const Engine::DialogueDatabase& database) {
  _linkMessage.clear();
  for (const auto& conversation : database.Conversations()) {
    for (const auto& entry : conversation.Entries) {
      const auto question = CreateDialogueEntryData(entry);
      // An entry without text is no question, but it can still appear as another entry's answer.
      if (question.Text.empty()) continue;
      for (const auto& link : entry.Links) {
        for (const auto& destination : conversation.Entries) {
          // Ids are matched within one conversation only, so a link into another conversation adds
          // no answer.
          if (destination.Id != link.EntryId || link.ConversationId != conversation.Id) continue;
          _linkMessage[question].push_back(CreateDialogueEntryData(destination));
          break;
        }
      }
    }
  }
}

std::string DialogueEntriesGenerator::CsvText() const {
  std::string text = "\xEF\xBB\xBF" "Key,ChoiceKey,คำถาม,คำตอบ\n";
  for (const auto& [question, answers] : _linkMessage) {
    if (answers.empty()) continue;
    text += Row(question.Key, answers[0].Key, question.Text, answers[0].Text);
    for (std::size_t i = 1; i < answers.size(); ++i) text += Row("", answers[i].Key, "", answers[i].Text);
    text += "\n";
  }
  return text;
}

bool DialogueEntriesGenerator::ConvertToCSV(const std::filesystem::path& path) {
  std::string why;
  // A bare file name has no parent path, and then there is no folder to create.
  if (path.has_parent_path() && !Engine::Files::CreateDirectories(path.parent_path(), &why)) {
    _report.Error(why);
    return false;
  }
  if (!Engine::Files::ReplaceFile(path, CsvText(), &why)) {
    _report.Error(why);
    return false;
  }
  _report.Log("CSV file saved to: " + std::filesystem::absolute(path).string());
  return true;
}

}  // namespace Halfday
