/*
 * Reads localization tables from text sources into build.Story.Tables and later writes each as a
 * JSON document. ReadTables derives the table name from the path, and ReadTable collects its keys
 * with their texts by locale. WriteTables works only from the stored tables, so it has to run
 * after the read.
 */
#include "tools/halfday-content/TableStage.h"

#include "tools/halfday-content/LocaleTextReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <set>

namespace Tools::Content {

namespace {

void ReadTable(ContentBuild& build, const SourceFile& file, std::string folder, std::string name) {
  TableSource table{std::move(folder), std::move(name), {}};
  std::set<std::string> keys;
  for (const SourceRecord& record : file.Records) {
    FieldCursor fields(record, build.Errors);
    if (record.Keyword != "key") {
      fields.Fail(fmt::format("unknown keyword \"{}\" (a table holds \"key\" lines)", record.Keyword));
      continue;
    }
    auto key = fields.Word("key name");
    if (!key || !fields.End()) continue;
    // The first definition of a key stays; a repeat is reported and its texts are skipped.
    if (!keys.insert(*key).second) {
      fields.Fail(fmt::format("key {} is defined twice", *key));
      continue;
    }
    TableEntrySource entry{*key, {}, {record.File, record.Line}};
    for (const SourceRecord& text : record.Children) {
      FieldCursor value(text, build.Errors);
      // The keyword of a child line is its locale code, and the rest of the line is the text.
      if (auto rest = value.Rest("text")) AddLocaleText(entry.Values, text.Keyword, *rest, text, build.Errors);
      if (!text.Children.empty()) build.Errors.Add(text.Children.front(), "a text line has no lines of its own");
    }
    // Runs after all child lines, since only then is it known which locales were given.
    CompleteLocaleTexts(entry.Values, record, "key " + *key, build.Errors);
    table.Entries.push_back(std::move(entry));
  }
  build.Story.Tables.push_back(std::move(table));
}

}  // namespace

void ReadTables(ContentBuild& build) {
  for (const char* folder : {"strings", "audio"}) {
    for (const SourceFile* file : build.SourcesUnder(folder)) {
      // For "strings/GoogleLocalTable.txt" the cut is 7 + 1 characters, leaving
      // "GoogleLocalTable.txt"; dropping the last 4 gives the name.
      std::string stem = file->Name.substr(std::string(folder).size() + 1);
      stem.resize(stem.size() - 4);  // ".txt"
      if (stem.find('/') != std::string::npos) {
        build.Errors.Add(file->Name, 0, "tables sit directly in strings/ or audio/");
        continue;
      }
      // FindTable compares names alone, so a table in audio may not share its name with one in
      // strings.
      if (build.Story.FindTable(stem)) {
        build.Errors.Add(file->Name, 0, fmt::format("table {} is defined twice", stem));
        continue;
      }
      ReadTable(build, *file, folder, stem);
    }
  }
}

void WriteTables(ContentBuild& build) {
  for (const TableSource& table : build.Story.Tables) {
    // ordered_json keeps insertion order, so the keys appear in the order of the source file.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const TableEntrySource& entry : table.Entries) {
      nlohmann::ordered_json texts = nlohmann::ordered_json::object();
      for (std::string_view locale : kLocales) {
        // A locale without a text is left out of the object rather than written as null.
        if (auto it = entry.Values.find(std::string(locale)); it != entry.Values.end()) texts[it->first] = it->second;
      }
      document[entry.Key] = std::move(texts);
    }
    build.Output(fmt::format("localization/{}/{}.json", table.Folder, table.Name), document.dump(2) + "\n");
  }
}

}  // namespace Tools::Content
